; Grow from half size with a fade, then hold at full size.
[setting]
seq_total = 2
fulcrum = 1

[seq_0]
seq_frame = 20,0,0
scale_x = 50,2.5
scale_y = 50,2.5
ieffect_enable = 1
ieffect = 0,0,13

[seq_1]
seq_frame = 0,1,0
scale_x = 100,0
scale_y = 100,0
