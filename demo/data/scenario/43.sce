; Boss room of stage 4: the guardian wakes (slot 0 is the boss), its name plate at the top.
skip_enable,1
interface_invisible,1
text_style,0,26
text_offset,72,362
playbgm,12,140
camerafocus,1,0
img,1,window.png,20,340,0,1,0,fade_in,0
img,4,boss4.png,160,24,0,1,0,fade_in,0
m,Something huge stirs in the dark...
play_scnvoice,boss_in.ogg,255
pause
img,3,ryn.png,750,40,0,1,0,slide_in_right,0
m,Ryn:@Out of my way!
pause
skip_enable,0
imgdelete_all
camerafocus,0,0
interface_invisible,0
motionjump_target,0,1
playbgm,9,255
end
