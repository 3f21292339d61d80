; Extras: The spirit wants to play.
text_style,0,26
text_offset,72,362
playbgm,12,220
skip_enable,1
img,0,ex_bg.png,0,0,0,1,0,fade_in,0
wait,40
img,1,window.png,20,340,0,1,0,fade_in,0
img,2,spirit.png,860,40,0,1,0,slide_in_right,0
m,Extra episode: The spirit wants to play.
play_scnvoice,ex_02.ogg,255
pause
m,Spirit:@Again! Again! Throw the dagger again!
pause
mcr,2,float,0
m,Ryn:@That is not how daggers work.
pause
img,10,petal.png,439,-49,0,1,0,petal_fall,0
img,11,petal.png,149,-96,0,1,0,petal_fall,0
img,12,petal.png,75,-60,0,1,0,petal_fall,0
img,13,petal.png,54,-84,0,1,0,petal_fall,0
img,14,petal.png,316,-51,0,1,0,petal_fall,0
img,15,petal.png,403,-99,0,1,0,petal_fall,0
img,16,petal.png,192,-64,0,1,0,petal_fall,0
img,17,petal.png,691,-70,0,1,0,petal_fall,0
m, 
wait,120
skip_enable,0
stopbgm,1
mcr,2,spin_out,0
mcr,1,fade_out,0
mcr,0,fade_out,0
wait,60
end
