; The sunken cave: a remark about the water, then control comes back at once.
text_style,0,26
text_offset,72,362
img,1,window.png,20,340,0,1,0,fade_in,0
img,2,sparkle.png,400,200,0,1,0,pulse,0
m,Ryn:@The water is cold... but the crystal down there glows with moonlight.
wait,150
mcr,1,fade_out,0
imgdelete,2
end
