; Additive glow that breathes in size.
[setting]
seq_total = 2
fulcrum = 1

[seq_0]
seq_frame = 29,0,0
scale_x = 60,1.5
scale_y = 60,1.5
ieffect_enable = 1
ieffect = 1,255,0

[seq_1]
seq_frame = 29,2,0
scale_x = 105,-1.5
scale_y = 105,-1.5
ieffect_enable = 1
ieffect = 1,255,0
