// libchafa, loaded when the terminal first draws a picture: a program that shows none
// starts without it and the libraries below it.
#pragma once

#include <chafa.h>

#define ZEB_CHAFA_CALLS(X)                                                                                     \
  X(chafa_canvas_config_new) X(chafa_canvas_config_set_canvas_mode) X(chafa_canvas_config_set_cell_geometry)  \
  X(chafa_canvas_config_set_dither_grain_size) X(chafa_canvas_config_set_dither_mode)                         \
  X(chafa_canvas_config_set_geometry) X(chafa_canvas_config_set_pixel_mode) X(chafa_canvas_config_set_symbol_map) \
  X(chafa_canvas_config_set_work_factor) X(chafa_canvas_config_unref) X(chafa_canvas_draw_all_pixels)         \
  X(chafa_canvas_get_char_at) X(chafa_canvas_get_raw_colors_at) X(chafa_canvas_new) X(chafa_canvas_print)     \
  X(chafa_canvas_unref) X(chafa_set_n_threads) X(chafa_symbol_map_add_by_range) X(chafa_symbol_map_new)        \
  X(chafa_symbol_map_unref) X(chafa_term_db_detect) X(chafa_term_db_get_default) X(chafa_term_db_get_fallback_info) X(chafa_term_info_have_seq) \
  X(chafa_term_info_unref) X(g_string_free)

struct ChafaCalls {
#define ZEB_CHAFA_CALL(name) decltype(&::name) name = nullptr;
  ZEB_CHAFA_CALLS(ZEB_CHAFA_CALL)
#undef ZEB_CHAFA_CALL
};

// The calls, filled by the first load_chafa that succeeds.
extern ChafaCalls chafa;

// Loads libchafa once; false where it is not there.
bool load_chafa();
