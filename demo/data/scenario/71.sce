; Entering stage 7: the stage card.
player_control_on
img,0,stage7.png,400,160,0,1,0,zoom_in,0
wait,150
mcr,0,fade_out,0
wait,20
end
