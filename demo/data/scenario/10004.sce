; Extras: Good night, Vellmora.
; The last message is Shift-JIS (code page 932) text, as the message reader takes it.
text_style,0,26
text_offset,72,362
playbgm,11,220
skip_enable,1
img,0,ex_bg.png,0,0,0,1,0,fade_in,0
wait,40
img,1,window.png,20,340,0,1,0,fade_in,0
img,2,ryn.png,750,40,0,1,0,slide_in_right,0
m,Extra episode: Good night Vellmora.
play_scnvoice,ex_04.ogg,255
pause
m,Ryn:@Good night Vellmora.
pause
m,Ryn:@The road will still be there tomorrow.
pause
m,Ryn:@おやすみなさい、ヴェルモーラ。
pause
img,10,petal.png,661,-81,0,1,0,petal_fall,0
img,11,petal.png,695,-31,0,1,0,petal_fall,0
img,12,petal.png,777,-87,0,1,0,petal_fall,0
img,13,petal.png,329,-68,0,1,0,petal_fall,0
img,14,petal.png,77,-89,0,1,0,petal_fall,0
img,15,petal.png,188,-42,0,1,0,petal_fall,0
img,16,petal.png,150,-94,0,1,0,petal_fall,0
img,17,petal.png,408,-59,0,1,0,petal_fall,0
m, 
wait,120
skip_enable,0
stopbgm,1
mcr,2,spin_out,0
mcr,1,fade_out,0
mcr,0,fade_out,0
wait,60
end
