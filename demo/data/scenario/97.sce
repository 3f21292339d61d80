; Stage result: the labelled panel under the engine's digits, a banner and a word from Ryn.
player_control_on
img,0,result.png,0,0,0,1,0,fade_in,0
img,1,clear.png,400,420,0,1,0,zoom_in,0
play_scnvoice,clear.ogg,230
img,2,sparkle.png,210,400,0,1,0,pulse,0
img,3,sparkle.png,590,400,0,1,0,pulse,0
; the engine holds the tally 550 frames and then fades the screen out: the panel stays until
; the screen is dark (the scenario ends with the result)
wait,620
end
