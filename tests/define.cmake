# Tests of the define area.
vq_add_test(define_file_test define/define_file_test.cpp)
vq_add_test(define_macro_test define/macro_test.cpp)
vq_add_test(texture_registry_test define/texture_registry_test.cpp)
vq_add_test(definition_keys_test define/definition_keys_test.cpp)
