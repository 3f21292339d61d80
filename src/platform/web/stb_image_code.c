/* The code of the stb image reader and writer for the browser build; the native build
   links Debian's libstb, which is these same headers compiled. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
