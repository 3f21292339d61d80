# Tests of the define area.
vq_add_test(define_file_test LABEL fast define/define_file_test.cpp)
vq_add_test(define_macro_test LABEL fast define/macro_test.cpp)
vq_add_test(texture_registry_test LABEL fast define/texture_registry_test.cpp)
vq_add_test(definition_keys_test LABEL fast define/definition_keys_test.cpp)
