// Build tool: writes one of the project's own MDL models.
//   make_model SHAPE OUT.mdl      SHAPE: globe, crystal or tetra
#include <cstdio>
#include <string>

#include "tools/model_writer.h"
#include "tools/tool_io.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_model globe|crystal|tetra OUT.mdl\n");
    return 2;
  }
  model_writer::Model model;
  if (!model_writer::make_shape(argv[1], model)) {
    std::fprintf(stderr, "make_model: no shape \"%s\" (globe, crystal or tetra)\n", argv[1]);
    return 2;
  }
  if (!tool_io::write_file(argv[2], model_writer::encode(model))) {
    std::fprintf(stderr, "make_model: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
