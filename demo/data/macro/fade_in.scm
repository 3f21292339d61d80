; Fade in over 16 frames, then hold.
[setting]
seq_total = 2
fulcrum = 0

[seq_0]
seq_frame = 16,0,0
ieffect_enable = 1
ieffect = 0,0,16

[seq_1]
seq_frame = 0,1,0
ieffect_enable = 1
ieffect = 0,255,0
