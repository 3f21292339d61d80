; Prologue: the red moon, the elder's words, then the controls.
skip_enable,1
interface_invisible,1
text_style,0,26
text_offset,72,362
playbgm,13,200
img,0,moon_red.png,0,0,0,1,0,fade_in,0
wait,70
img,1,window.png,20,340,0,1,0,fade_in,0
m,The moon has turned red again...
play_scnvoice,pro_01.ogg,255
pause
mcr,0,fade_out,0
camerafocus,1,1
motionjump_target,1,1
img,2,elder.png,-190,40,1,1,0,slide_in_left,0
m,Elder:@Take the old road east child. And be careful.
play_scnvoice,eld_01.ogg,255
pause
mcr,2,shake,0
img,3,ryn.png,750,40,0,1,0,slide_in_right,0
m,Ryn:@I will bring the light back to Vellmora.
play_scnvoice,pro_02.ogg,255
pause
skip_enable,0
imgdelete_all
camerafocus,0,0
interface_invisible,0
playbgm,0,255
player_control_on
m,Arrows walk. Z attacks and X jumps (down + X hops back).@Up + Z casts a moon orb. C throws daggers and V changes weapon.
wait,300
end
