; Turn, shrink and fade away; the picture is then released.
[setting]
seq_total = 1
fulcrum = 1

[seq_0]
seq_frame = 40,9,0
rotation_z = 0,9
scale_x = 100,-2
scale_y = 100,-2
ieffect_enable = 1
ieffect = 0,255,-6
