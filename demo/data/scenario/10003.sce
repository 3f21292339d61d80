; Extras: The witch's holiday.
text_style,0,26
text_offset,72,362
playbgm,12,220
skip_enable,1
img,0,ex_bg.png,0,0,0,1,0,fade_in,0
wait,40
img,1,window.png,20,340,0,1,0,fade_in,0
img,2,witch.png,750,40,0,1,0,slide_in_right,0
m,Extra episode: The witch's holiday.
play_scnvoice,ex_03.ogg,255
pause
m,Witch:@Even witches need a holiday. Don't look at me like that.
pause
m,Ryn:@You turned the moon red.
pause
img,10,petal.png,247,-20,0,1,0,petal_fall,0
img,11,petal.png,471,-41,0,1,0,petal_fall,0
img,12,petal.png,471,-70,0,1,0,petal_fall,0
img,13,petal.png,351,-77,0,1,0,petal_fall,0
img,14,petal.png,308,-81,0,1,0,petal_fall,0
img,15,petal.png,195,-71,0,1,0,petal_fall,0
img,16,petal.png,640,-32,0,1,0,petal_fall,0
img,17,petal.png,47,-22,0,1,0,petal_fall,0
m, 
wait,120
skip_enable,0
stopbgm,1
mcr,2,spin_out,0
mcr,1,fade_out,0
mcr,0,fade_out,0
wait,60
end
