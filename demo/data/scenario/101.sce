; Weapon select before stage 1: the stage card while the player chooses (no words: the screen's own help line says what to do, in the player's language).
player_control_on
playbgm,12,200
img,0,stage1.png,240,60,0,1,0,fade_in,0
play_scnvoice,ready.ogg,230
img,1,sparkle.png,770,92,0,1,0,pulse,0
wait,36000
end
