; A petal drifting down with a random sway; released after four seconds.
[setting]
seq_total = 1
fulcrum = 1

[seq_0]
seq_frame = 239,9,0
move_xy = -4,8
move_xy_random = -10,10,2,14
rotation_z = 0,3
ieffect_enable = 1
ieffect = 0,230,-1
