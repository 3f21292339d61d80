; Weapon select before stage 4: the stage card while the player chooses.
player_control_on
playbgm,12,200
img,0,stage4.png,240,60,0,1,0,fade_in,0
img,1,sparkle.png,770,92,0,1,0,pulse,0
wait,36000
end
