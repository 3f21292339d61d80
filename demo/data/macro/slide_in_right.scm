; Slide 210 pixels in from the right while fading in.
[setting]
seq_total = 2
fulcrum = 0

[seq_0]
seq_frame = 20,0,0
move_xy = -100,0
ieffect_enable = 1
ieffect = 0,0,13

[seq_1]
seq_frame = 0,1,0
ieffect_enable = 1
ieffect = 0,255,0
