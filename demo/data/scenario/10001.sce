; Extras: A quiet day in the village.
text_style,0,26
text_offset,72,362
playbgm,12,220
skip_enable,1
img,0,ex_bg.png,0,0,0,1,0,fade_in,0
wait,40
img,1,window.png,20,340,0,1,0,fade_in,0
img,2,elder.png,750,40,0,1,0,slide_in_right,0
m,Extra episode: A quiet day in the village.
play_scnvoice,ex_01.ogg,255
pause
m,Elder:@No monsters today? Then help me with the roof.
pause
m,Ryn:@...I think I preferred the monsters.
pause
img,10,petal.png,404,-28,0,1,0,petal_fall,0
img,11,petal.png,162,-73,0,1,0,petal_fall,0
img,12,petal.png,634,-72,0,1,0,petal_fall,0
img,13,petal.png,699,-29,0,1,0,petal_fall,0
img,14,petal.png,609,-54,0,1,0,petal_fall,0
img,15,petal.png,177,-28,0,1,0,petal_fall,0
img,16,petal.png,326,-22,0,1,0,petal_fall,0
img,17,petal.png,550,-59,0,1,0,petal_fall,0
m, 
wait,120
skip_enable,0
stopbgm,1
mcr,2,spin_out,0
mcr,1,fade_out,0
mcr,0,fade_out,0
wait,60
end
