; Fade out over 16 frames; the picture is then released.
[setting]
seq_total = 1
fulcrum = 0

[seq_0]
seq_frame = 16,9,0
ieffect_enable = 1
ieffect = 0,255,-16
