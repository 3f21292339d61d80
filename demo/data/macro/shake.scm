; Jitter left and right by 2 pixels (for a startled portrait).
[setting]
seq_total = 2
fulcrum = 0

[seq_0]
seq_frame = 1,0,0
move_xy = 20,0

[seq_1]
seq_frame = 1,2,0
move_xy = -20,0
