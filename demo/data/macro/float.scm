; Bob up and down about the centre.
[setting]
seq_total = 2
fulcrum = 1

[seq_0]
seq_frame = 59,0,0
move_xy = 0,-3

[seq_1]
seq_frame = 59,2,0
move_xy = 0,3
