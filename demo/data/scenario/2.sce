; The village gate: Ryn leaves, and the map changes to the road.
text_style,0,26
text_offset,72,362
img,1,window.png,20,340,0,1,0,fade_in,0
img,2,ryn.png,750,40,0,1,0,slide_in_right,0
m,Ryn:@The road east starts here. No turning back now.
play_scnvoice,st_in.ogg,255
pause
mcr,2,fade_out,0
mcr,1,fade_out,0
wait,20
jump_map,mp00002,100,0,0,0,0,0,0,0,0,100,0,-520,1
