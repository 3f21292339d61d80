# Tests of the front-end scenes.
vq_add_test(scenes_logo_test LABEL fast scenes/logo_test.cpp)
vq_add_test(scenes_title_test LABEL fast scenes/title_test.cpp)
vq_add_test(scenes_option_test LABEL fast scenes/option_test.cpp)
vq_add_test(scenes_stage_select_test LABEL fast scenes/stage_select_test.cpp)
vq_add_test(scenes_weapon_select_test LABEL fast scenes/weapon_select_test.cpp)
vq_add_test(scenes_omake_test LABEL fast scenes/omake_test.cpp)
vq_add_test(scenes_game_over_test LABEL fast scenes/game_over_test.cpp)
vq_add_test(scenes_front_language_test LABEL fast scenes/front_language_test.cpp)
