# Tests of the front-end scenes.
vq_add_test(scenes_logo_test scenes/logo_test.cpp)
vq_add_test(scenes_title_test scenes/title_test.cpp)
vq_add_test(scenes_option_test scenes/option_test.cpp)
vq_add_test(scenes_stage_select_test scenes/stage_select_test.cpp)
vq_add_test(scenes_weapon_select_test scenes/weapon_select_test.cpp)
vq_add_test(scenes_omake_test scenes/omake_test.cpp)
vq_add_test(scenes_game_over_test scenes/game_over_test.cpp)
vq_add_test(scenes_front_language_test scenes/front_language_test.cpp)
