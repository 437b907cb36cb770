/*
 * mode13-straightforward: the demonstration written the plain way, as a
 * careful programmer would write it directly from the system's description,
 * to measure mode13 against side by side (bench/side_by_side.sh).
 *
 * One file, plain C11, no code of mode13's: the screen and the DAC are
 * program-wide byte arrays, the pixel operations plain functions over them,
 * every table built at run time on every start, every pixel drawn by a plain
 * loop. There is no virtual PC: the BIOS tick count comes from the command
 * line, and the keyboard poll reports Escape from the poll of the last frame
 * on, so exactly --frames frames are drawn, as in `mode13 --headless`.
 *
 *   mode13-straightforward [--ticks T] [--frames N] [--dump FILE]
 *
 * The dump is the 64000 bytes of the screen (offset y * 320 + x), then the
 * 768 bytes of the DAC (6-bit levels): the bytes `mode13 --headless --ticks T
 * --frames N --dump FILE` writes.
 */
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* ---- The display: the mode 0x13 frame buffer and the DAC ---------------- */

enum { screen_width = 320, screen_height = 200, screen_bytes = 64000, dac_bytes = 768 };

static uint8_t screen[screen_bytes];
static uint8_t dac[dac_bytes];

static void set_video_mode_13(void) {
  /* The BIOS clears the display memory on a mode switch. */
  memset(screen, 0, sizeof screen);
}

static void set_palette(int first, int count, const uint8_t* colours) {
  for (int i = 0; i < count; i++) {
    int entry = (first + i) & 0xFF;
    for (int k = 0; k < 3; k++) {
      dac[entry * 3 + k] = (uint8_t)(colours[i * 3 + k] & 0x3F);
    }
  }
}

static void put_pixel(int x, int y, int colour) {
  screen[y * screen_width + x] = (uint8_t)colour;
}

static uint8_t get_pixel(int x, int y) {
  return screen[y * screen_width + x];
}

/* ---- Random numbers ------------------------------------------------------ */

static uint32_t random_state;

static void seed_random(uint32_t seed) {
  random_state = seed;
}

static uint32_t rand32(void) {
  random_state = random_state * 129u + 0x361962E9u;
  return random_state;
}

/* A uniform value below n, by rejection of the states at or above n shifted
   up until its top bit is set. */
static uint32_t rand_below(uint32_t n) {
  if (n == 0) {
    return 0;
  }
  int k = 0;
  uint32_t top = n;
  while ((top & 0x80000000u) == 0) {
    top <<= 1;
    k++;
  }
  uint32_t state = rand32();
  while (state >= top) {
    state = rand32();
  }
  return state >> k;
}

/* ---- The keyboard: Escape from the poll of the last frame on -------------- */

static uint32_t frames_to_draw = 70;
static uint32_t polls_made;

/* The controller's last byte minus one: 0 is Escape's make code (0x01); before
   that the keyboard has sent nothing (0x00). */
static uint8_t poll_scancode(void) {
  polls_made++;
  uint8_t last_byte = polls_made >= frames_to_draw ? 0x01 : 0x00;
  return (uint8_t)(last_byte - 1);
}

/* ---- An array sort in the C library's shape --------------------------------
   Top-down merge sort, split at n / 2, the left element taken when the
   comparison gives 0 or less: the palette order depends on the sort, since
   the palette's comparison is not transitive, so the sort is fixed here
   rather than left to whichever C library builds this. */

static void merge_sort_into(uint8_t* base, size_t count, size_t size, uint8_t* scratch,
                            int (*compare)(const void*, const void*)) {
  if (count < 2) {
    return;
  }
  size_t left_count = count / 2;
  size_t right_count = count - left_count;
  uint8_t* left = base;
  uint8_t* right = base + left_count * size;
  merge_sort_into(left, left_count, size, scratch, compare);
  merge_sort_into(right, right_count, size, scratch, compare);
  uint8_t* out = scratch;
  while (left_count > 0 && right_count > 0) {
    if (compare(left, right) <= 0) {
      memcpy(out, left, size);
      left += size;
      left_count--;
    } else {
      memcpy(out, right, size);
      right += size;
      right_count--;
    }
    out += size;
  }
  memcpy(out, left, left_count * size); /* what is left of the right half is in place */
  memcpy(base, scratch, (size_t)(out - scratch) + left_count * size);
}

static int array_sort(void* base, size_t count, size_t size,
                      int (*compare)(const void*, const void*)) {
  uint8_t* scratch = malloc(count * size);
  if (scratch == NULL) {
    return 0;
  }
  merge_sort_into(base, count, size, scratch, compare);
  free(scratch);
  return 1;
}

/* ---- The program's buffers ------------------------------------------------ */

enum {
  shade_table_bytes = 16384,
  heat_field_bytes = 8448,
  bucket_list_bytes = 4096,
  palette_bytes = 768,
  bucket_count = 512
};

static uint8_t* ShadeTable;
static uint8_t* HeatField; /* one byte more, kept 0: the rise pass reads it */
static uint8_t* BucketList;
static uint8_t* Palette;
static uint16_t* BucketEnds;

static void out_of_memory(void) {
  fputs("mode13-straightforward: out of memory\n", stderr);
  exit(1);
}

/* ---- Weighted nearest-colour search --------------------------------------- */

static int32_t colour_distance(int r, int g, int b, const uint8_t* entry) {
  int32_t dr = (int32_t)r - entry[0];
  int32_t dg = (int32_t)g - entry[1];
  int32_t db = (int32_t)b - entry[2];
  return 77 * dr * dr + 150 * dg * dg + 29 * db * db;
}

static uint8_t nearest_colour_exhaustive(const uint8_t* palette, int r, int g, int b) {
  int32_t best_distance = 0x40000000;
  int best = 0;
  r &= 0xFF;
  g &= 0xFF;
  b &= 0xFF;
  for (int i = 0; i < 256; i++) {
    int32_t d = colour_distance(r, g, b, &palette[i * 3]);
    if (d == 0) {
      return (uint8_t)i;
    }
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return (uint8_t)best;
}

/* ---- Colour-cube bucket index --------------------------------------------- */

static int bucket_of(int r, int g, int b) {
  return ((r & 0x38) << 3) | (g & 0x38) | ((b & 0xFF) >> 3);
}

static int bucket_start(int n) {
  return n == 0 ? 0 : BucketEnds[n - 1];
}

static int compare_hit_counts(const void* a, const void* b) {
  const uint16_t* wa = a;
  const uint16_t* wb = b;
  return (int)(*wb & 0xFF) - (int)(*wa & 0xFF);
}

static void build_colour_index(const uint8_t* palette) {
  uint16_t hits[256];
  int total = 0;
  for (int red = 0; red < 64; red += 8) {
    for (int green = 0; green < 64; green += 8) {
      for (int blue = 0; blue < 64; blue += 8) {
        for (int c = 0; c < 256; c++) {
          hits[c] = (uint16_t)(c * 256);
        }
        int last = 0;
        for (int r = red; r < red + 8; r += 2) {
          for (int g = green; g < green + 8; g += 2) {
            for (int b = blue; b < blue + 8; b += 2) {
              last = nearest_colour_exhaustive(palette, r, g, b);
              hits[last]++;
            }
          }
        }
        put_pixel(4 * red + green / 2 + blue / 16, 0, last);
        if (!array_sort(hits, 256, sizeof hits[0], compare_hit_counts)) {
          out_of_memory();
        }
        /* At most 64 colours are hit, so a word with no hits ends the walk. */
        for (int c = 0; c < 256 && (hits[c] & 0xFF) != 0 && total < bucket_list_bytes; c++) {
          BucketList[total++] = (uint8_t)(hits[c] >> 8);
        }
        BucketEnds[bucket_of(red, green, blue)] = (uint16_t)total;
      }
    }
  }
}

static uint8_t nearest_colour_bucketed(const uint8_t* palette, int r, int g, int b) {
  r &= 0xFF;
  g &= 0xFF;
  b &= 0xFF;
  int n = bucket_of(r, g, b);
  int32_t best_distance = 0x40000000;
  uint8_t best = 0;
  for (int p = bucket_start(n); p < BucketEnds[n]; p++) {
    uint8_t c = BucketList[p];
    int32_t d = colour_distance(r, g, b, &palette[c * 3]);
    if (d == 0) {
      return c;
    }
    if (d < best_distance) {
      best_distance = d;
      best = c;
    }
  }
  return best;
}

static uint8_t nearest_colour_fast(const uint8_t* palette, int r, int g, int b) {
  (void)palette;
  return BucketList[bucket_start(bucket_of(r, g, b))];
}

/* ---- HSL conversion and palette ordering ------------------------------------
   Every named value is held in single precision; each formula is worked out
   in double precision and then rounded to single. */

static void rgb_to_hsl(float red, float green, float blue, float* hue, float* lightness,
                       float* saturation) {
  float r1 = (float)(red / 64.0);
  float g1 = (float)(green / 64.0);
  float b1 = (float)(blue / 64.0);
  float m = r1;
  if (g1 < m) {
    m = g1;
  }
  if (b1 < m) {
    m = b1;
  }
  float top = r1;
  if (g1 > top) {
    top = g1;
  }
  if (b1 > top) {
    top = b1;
  }
  float l = (float)(((double)m + (double)top) / 2.0);
  *lightness = l;
  if (l == 1.0f || m == top) {
    *saturation = 0.0f;
    *hue = 0.0f;
    return;
  }
  *saturation = (float)((1.0 - (double)m) / (1.0 - (double)l) - 1.0);
  float r2 = r1;
  float g2 = g1;
  float b2 = b1;
  if (l > 0.5f) {
    double spread = 2.0 - 2.0 * (double)l;
    r2 = (float)(((double)r1 - 1.0) / spread + 1.0);
    g2 = (float)(((double)g1 - 1.0) / spread + 1.0);
    b2 = (float)(((double)b1 - 1.0) / spread + 1.0);
  }
  float h;
  if (r1 == top) {
    h = b2 > g2 ? (float)(6.0 - (double)b2 / (double)r2) : (float)((double)g2 / (double)r2);
  } else if (g1 == top) {
    h = r2 > b2 ? (float)(2.0 - (double)r2 / (double)g2) : (float)(2.0 + (double)b2 / (double)g2);
  } else {
    h = g2 > r2 ? (float)(4.0 - (double)g2 / (double)b2) : (float)(4.0 + (double)r2 / (double)b2);
  }
  float degrees = (float)((double)h * 60.0);
  if (degrees < 0.0f) {
    degrees = (float)((double)degrees + 360.0);
  }
  *hue = degrees;
}

static int sign_of(float v) {
  return v > 0.0f ? 1 : -1;
}

static int compare_hsl(const void* a, const void* b) {
  const uint8_t* ea = a;
  const uint8_t* eb = b;
  float ha, la, sa, hb, lb, sb;
  rgb_to_hsl(ea[0], ea[1], ea[2], &ha, &la, &sa);
  rgb_to_hsl(eb[0], eb[1], eb[2], &hb, &lb, &sb);
  float dh = (float)((double)ha - (double)hb);
  float dl = (float)((double)la - (double)lb);
  float ds = (float)((double)sa - (double)sb);
  if (dh > -10.0f && dh < 10.0f) {
    dh = 0.0f;
  }
  if ((double)ds > -0.1 && (double)ds < 0.1) {
    ds = 0.0f;
  }
  if (dh != 0.0f) {
    return sign_of(dh);
  }
  if (ds != 0.0f) {
    return sign_of(ds);
  }
  if (dl != 0.0f) {
    return sign_of(dl);
  }
  return 0;
}

/* ---- Base palette ---------------------------------------------------------- */

static void build_base_palette(uint8_t* palette) {
  memset(palette, 0, palette_bytes);
  int p = 0;
  uint8_t base = 0;
  for (int pass = 0; pass < 2; pass++) {
    uint8_t level[5];
    level[0] = 0;
    for (int n = 1; n < 5; n++) {
      level[n] = (uint8_t)(base + 16 * n);
    }
    for (int b = 0; b < 5; b++) {
      for (int g = 0; g < 5; g++) {
        for (int r = 0; r < 5; r++) {
          palette[p] = level[r];
          palette[p + 1] = level[g];
          palette[p + 2] = level[b];
          p += 3;
        }
      }
    }
    p += 9;
    base = (uint8_t)(base - 8);
  }
  static const uint8_t dark[6][4] = {{125, 0, 0, 4}, {126, 0, 4, 0}, {127, 4, 0, 0},
                                     {253, 4, 0, 4}, {254, 0, 4, 4}, {255, 4, 4, 0}};
  for (int i = 0; i < 6; i++) {
    memcpy(&palette[dark[i][0] * 3], &dark[i][1], 3);
  }
  for (int i = 0; i < palette_bytes; i++) {
    if (palette[i] > 63) {
      palette[i] = 63;
    }
  }
  int black = nearest_colour_exhaustive(palette, 0, 0, 0);
  memset(&palette[black * 3], 0, 3);
  if (!array_sort(palette, 256, 3, compare_hsl)) {
    out_of_memory();
  }
  set_palette(0, 256, palette);
}

/* ---- Shade table ------------------------------------------------------------ */

typedef struct {
  uint8_t red, green, blue, tint_weight, grey_weight;
} ShadeEndpoint;

/* One end's shade of the colour (r, g, b) with luma sum luma. */
static void shade_of(ShadeEndpoint e, int r, int g, int b, int32_t luma, int shade[3]) {
  int tint_r = (e.red * e.tint_weight) >> 8;
  int tint_g = (e.green * e.tint_weight) >> 8;
  int tint_b = (e.blue * e.tint_weight) >> 8;
  int grey_weight = ((256 - e.tint_weight) * e.grey_weight) >> 8;
  int keep = 256 - e.tint_weight - grey_weight;
  int grey = (int)((luma * grey_weight) >> 16);
  shade[0] = (uint8_t)(((r * keep) >> 8) + grey + tint_r);
  shade[1] = (uint8_t)(((g * keep) >> 8) + grey + tint_g);
  shade[2] = (uint8_t)(((b * keep) >> 8) + grey + tint_b);
}

static void build_shade_rows(const uint8_t* palette, int first_row, int row_count,
                             ShadeEndpoint from_shade, ShadeEndpoint to_shade) {
  for (int c = 0; c < 256; c++) {
    int r = palette[c * 3];
    int g = palette[c * 3 + 1];
    int b = palette[c * 3 + 2];
    int32_t luma = 77 * r + 150 * g + 29 * b;
    int from[3], to[3];
    shade_of(from_shade, r, g, b, luma, from);
    shade_of(to_shade, r, g, b, luma, to);
    int n = row_count;
    for (int j = 0; j < n; j++) {
      int red = (from[0] * (n - j) + to[0] * j) / n;
      int green = (from[1] * (n - j) + to[1] * j) / n;
      int blue = (from[2] * (n - j) + to[2] * j) / n;
      uint8_t colour = nearest_colour_bucketed(palette, red, green, blue);
      ShadeTable[(first_row + j) * 256 + c] = colour;
      put_pixel(c, first_row + j, colour);
    }
  }
}

static void build_shade_table(const uint8_t* palette) {
  const ShadeEndpoint black = {0, 0, 0, 255, 255};
  const ShadeEndpoint itself = {0, 0, 0, 0, 0};
  const ShadeEndpoint red = {63, 0, 0, 80, 64};
  const ShadeEndpoint yellow = {63, 63, 0, 160, 64};
  const ShadeEndpoint white = {63, 63, 63, 255, 0};
  const ShadeEndpoint blue = {0, 0, 63, 80, 64};
  const ShadeEndpoint cyan = {0, 63, 63, 160, 64};
  build_shade_rows(palette, 0, 32, black, itself);
  build_shade_rows(palette, 32, 4, itself, red);
  build_shade_rows(palette, 36, 8, red, yellow);
  build_shade_rows(palette, 44, 4, yellow, white);
  build_shade_rows(palette, 48, 4, itself, blue);
  build_shade_rows(palette, 52, 8, blue, cyan);
  build_shade_rows(palette, 60, 4, cyan, white);
}

/* ---- Dithered four-corner gradient ------------------------------------------ */

/* Error accumulators of the row being drawn and of the row below, 16.16 fixed
   point, red, green and blue of each pixel. */
static int32_t error_current[320 * 3];
static int32_t error_next[320 * 3];

static void dither_gradient(int x0, int y0, int x1, int y1, const uint8_t* top_left,
                            const uint8_t* top_right, const uint8_t* bottom_left,
                            const uint8_t* bottom_right) {
  int w = x1 - x0;
  int h = y1 - y0;
  int32_t left[3], right[3], left_step[3], right_step[3];
  for (int k = 0; k < 3; k++) {
    left[k] = (int32_t)top_left[k] * 65536;
    right[k] = (int32_t)top_right[k] * 65536;
    left_step[k] = (((int32_t)bottom_left[k] - top_left[k]) * 65536) / h;
    right_step[k] = (((int32_t)bottom_right[k] - top_right[k]) * 65536) / h;
  }
  memset(error_current, 0, (size_t)w * 3 * sizeof error_current[0]);
  memset(error_next, 0, (size_t)w * 3 * sizeof error_next[0]);
  for (int row = 0; row < h; row++) {
    int y = y0 + row;
    int32_t colour[3], step[3];
    for (int k = 0; k < 3; k++) {
      colour[k] = left[k];
      step[k] = (right[k] - left[k]) / w;
    }
    for (int x = 0; x < w; x++) {
      int32_t* here = &error_current[x * 3];
      for (int k = 0; k < 3; k++) {
        here[k] += (int32_t)rand_below(0x60000) - 0x30000;
      }
      int32_t v[3];
      for (int k = 0; k < 3; k++) {
        v[k] = colour[k] + here[k];
        if (v[k] < 0) {
          here[k] = -colour[k];
          v[k] = 0;
        } else if (v[k] >= 0x400000) {
          here[k] = 0x3FFFFF - colour[k];
          v[k] = 0x3FFFFF;
        }
      }
      uint8_t c = nearest_colour_fast(Palette, v[0] >> 16, v[1] >> 16, v[2] >> 16);
      screen[y * screen_width + x0 + x] = c;
      for (int k = 0; k < 3; k++) {
        /* In sixteenths, rounded toward minus infinity (an arithmetic shift). */
        int32_t e = (v[k] - (int32_t)Palette[c * 3 + k] * 65536) >> 4;
        error_next[x * 3 + k] += 5 * e;
        if (x < w - 1) {
          error_current[(x + 1) * 3 + k] += 7 * e;
          error_next[(x + 1) * 3 + k] += e;
        }
        if (x > 0) {
          error_next[(x - 1) * 3 + k] += 3 * e;
        }
        colour[k] += step[k];
      }
    }
    for (int k = 0; k < 3; k++) {
      left[k] += left_step[k];
      right[k] += right_step[k];
    }
    for (int i = 0; i < w * 3; i++) {
      error_current[i] = error_next[i];
      error_next[i] = 0;
    }
  }
}

/* ---- Heat field and composited panel ---------------------------------------- */

static void init_heat_field(void) {
  memset(HeatField, 0, 8320);
  for (int i = 8321; i <= 8446; i++) {
    HeatField[i] = (uint8_t)rand32();
  }
  HeatField[8447] = 0;
  HeatField[8320] = 0;
}

static void update_heat_field(void) {
  uint8_t* field = HeatField;
  /* The source row, in place: the left neighbour is already new. */
  for (int i = 8321; i <= 8446; i++) {
    int s = field[i - 1] + 2 * field[i] + field[i + 1];
    field[i] = (uint8_t)((s >> 2) + (int)rand_below(16) - 4);
  }
  /* The rise: every cell read lies at or after the one written. */
  for (int i = 0; i < 8320; i++) {
    int s = field[i] + field[i + 127] + field[i + 128] + field[i + 129];
    int v = ((s >> 2) + 12) & 0xFF;
    int d = field[i + 128] & 31;
    field[i] = (uint8_t)(v >= d ? v - d : 0);
  }
}

static void composite_panel(int band_low, int band_high) {
  for (int r = 0; r < 64; r++) {
    int y = 64 + r;
    for (int x = 0; x < 128; x++) {
      int h = HeatField[r * 128 + x];
      int c = get_pixel(x, y);
      int row;
      if (x <= band_low) {
        row = 32 + (h >> 4);
      } else if (x >= band_high) {
        row = 48 + (h >> 4);
      } else {
        row = 31 - (h >> 3);
      }
      put_pixel(128 + x, y, ShadeTable[row * 256 + c]);
    }
  }
}

/* ---- Blur window ------------------------------------------------------------ */

static void blur_window(int x0, int y0, int x1, int y1, int dest_x, int dest_y) {
  for (int y = y0; y < y1; y++) {
    int dy = dest_y + y - y0;
    /* The window holds palette offsets (colour number x 3). */
    int ul = get_pixel(x0 - 1, y - 1) * 3, u = get_pixel(x0, y - 1) * 3,
        ur = get_pixel(x0 + 1, y - 1) * 3;
    int l = get_pixel(x0 - 1, y) * 3, c = get_pixel(x0, y) * 3, rt = get_pixel(x0 + 1, y) * 3;
    int ll = get_pixel(x0 - 1, y + 1) * 3, lo = get_pixel(x0, y + 1) * 3,
        lr = get_pixel(x0 + 1, y + 1) * 3;
    for (int x = x0; x < x1; x++) {
      int level[3];
      for (int k = 0; k < 3; k++) {
        int s = 4 * Palette[c + k] +
                2 * (Palette[u + k] + Palette[l + k] + Palette[rt + k] + Palette[lo + k]) +
                (Palette[ul + k] + Palette[ur + k] + Palette[ll + k] + Palette[lr + k]);
        level[k] = s >> 4;
      }
      put_pixel(dest_x + x - x0, dy,
                nearest_colour_bucketed(Palette, level[0], level[1], level[2]));
      if (x + 1 < x1) {
        ul = u;
        u = ur;
        l = c;
        c = rt;
        ll = lo;
        lo = lr;
        ur = get_pixel(x + 2, y - 1) * 3;
        rt = get_pixel(x + 2, y) * 3;
        lr = get_pixel(x + 2, y + 1) * 3;
      }
    }
  }
}

/* ---- Frame parameters ------------------------------------------------------- */

typedef struct {
  uint8_t top_left[3], top_right[3], bottom_left[3], bottom_right[3];
  int band_low, band_high, blur_x, blur_y;
} FrameParams;

static uint8_t colour_level(float t, double k) {
  return (uint8_t)(31.0 - 31.0 * cos((double)t / k));
}

static int band_limit(float t, double k) {
  return (int)(64.0 - 50.0 * cos((double)t / k));
}

static FrameParams compute_frame_params(float t) {
  FrameParams p;
  p.top_left[0] = colour_level(t, 53);
  p.top_left[1] = colour_level(t, 43);
  p.top_left[2] = colour_level(t, 73);
  p.top_right[0] = colour_level(t, 71);
  p.top_right[1] = colour_level(t, 83);
  p.top_right[2] = colour_level(t, 61);
  p.bottom_left[0] = colour_level(t, 89);
  p.bottom_left[1] = colour_level(t, 59);
  p.bottom_left[2] = colour_level(t, 97);
  p.bottom_right[0] = colour_level(t, 67);
  p.bottom_right[1] = colour_level(t, 79);
  p.bottom_right[2] = colour_level(t, 47);
  p.band_low = band_limit(t, 55);
  p.band_high = band_limit(t, 91);
  if (p.band_low > p.band_high) {
    int swap = p.band_low;
    p.band_low = p.band_high;
    p.band_high = swap;
  }
  p.blur_x = (int)(128.0 - 127.0 * cos((double)t / 94.0));
  p.blur_y = (int)(68.0 - 67.0 * cos((double)t / 113.0));
  return p;
}

/* ---- The demonstration ------------------------------------------------------- */

static void run_demonstration(uint32_t ticks) {
  seed_random(ticks);
  set_video_mode_13();
  ShadeTable = malloc(shade_table_bytes);
  HeatField = calloc(heat_field_bytes + 1, 1);
  BucketList = malloc(bucket_list_bytes);
  Palette = malloc(palette_bytes);
  BucketEnds = malloc(bucket_count * sizeof BucketEnds[0]);
  if (ShadeTable == NULL || HeatField == NULL || BucketList == NULL || Palette == NULL ||
      BucketEnds == NULL) {
    out_of_memory();
  }
  init_heat_field();
  build_base_palette(Palette);
  build_colour_index(Palette);
  build_shade_table(Palette);
  float frame_clock = (float)(rand32() / 65536.0);
  do {
    FrameParams p = compute_frame_params(frame_clock);
    dither_gradient(0, 64, 128, 128, p.top_left, p.top_right, p.bottom_left, p.bottom_right);
    update_heat_field();
    composite_panel(p.band_low, p.band_high);
    blur_window(p.blur_x, p.blur_y, p.blur_x + 64, p.blur_y + 64, 256, 0);
    frame_clock = frame_clock + 1.0f;
  } while (poll_scancode() != 0);
  free(BucketEnds);
  free(Palette);
  free(BucketList);
  free(HeatField);
  free(ShadeTable);
}

/* ---- The command line -------------------------------------------------------- */

static const char* usage =
    "usage: mode13-straightforward [--ticks T] [--frames N] [--dump FILE]\n"
    "The demonstration written the plain way, to time mode13 against.\n"
    "  --ticks T    BIOS tick count at boot (0..4294967295; default: the ticks\n"
    "               since midnight)\n"
    "  --frames N   exactly N frames (1..4294967295; default 70)\n"
    "  --dump FILE  the final screen (64000 bytes) and DAC (768 bytes) as raw bytes\n";

static void usage_error(const char* what) {
  fprintf(stderr, "mode13-straightforward: %s (see mode13-straightforward --help)\n", what);
  exit(2);
}

/* A whole decimal number within [low, high]: digits only, no sign, no space. */
static uint32_t whole_number(const char* option, const char* text, uint32_t low) {
  uint64_t value = 0;
  int ok = text[0] != '\0';
  for (const char* p = text; ok && *p != '\0'; p++) {
    if (*p < '0' || *p > '9') {
      ok = 0;
    } else {
      value = value * 10 + (uint64_t)(*p - '0');
      if (value > 0xFFFFFFFFu) {
        ok = 0;
      }
    }
  }
  if (!ok || value < low) {
    char message[200];
    snprintf(message, sizeof message, "%s takes a whole number from %u to 4294967295, not '%.60s'",
             option, (unsigned)low, text);
    usage_error(message);
  }
  return (uint32_t)value;
}

/* The BIOS count: about 18.2 ticks a second (1193182 / 65536) since midnight. */
static uint32_t ticks_since_midnight(void) {
  time_t now = time(NULL);
  struct tm* local = localtime(&now);
  if (local == NULL) {
    return 0;
  }
  uint64_t seconds =
      (uint64_t)local->tm_hour * 3600 + (uint64_t)local->tm_min * 60 + (uint64_t)local->tm_sec;
  return (uint32_t)(seconds * 1193182u / 65536u);
}

static void write_dump(const char* path) {
  FILE* file = fopen(path, "wb");
  int ok = file != NULL;
  int error = errno;
  if (ok) {
    ok = fwrite(screen, 1, sizeof screen, file) == sizeof screen &&
         fwrite(dac, 1, sizeof dac, file) == sizeof dac;
    error = errno;
    if (fclose(file) != 0 && ok) {
      ok = 0;
      error = errno;
    }
    if (!ok) {
      remove(path);
    }
  }
  if (!ok) {
    fprintf(stderr, "mode13-straightforward: cannot write %s: %s\n", path, strerror(error));
    exit(1);
  }
}

int main(int argc, char** argv) {
  const char* dump_path = NULL;
  int ticks_given = 0;
  int frames_given = 0;
  uint32_t ticks = 0;
  for (int i = 1; i < argc; i++) {
    const char* option = argv[i];
    if (strcmp(option, "--help") == 0 || strcmp(option, "-h") == 0) {
      fputs(usage, stdout);
      return 0;
    }
    int is_ticks = strcmp(option, "--ticks") == 0;
    int is_frames = strcmp(option, "--frames") == 0;
    int is_dump = strcmp(option, "--dump") == 0;
    if (!is_ticks && !is_frames && !is_dump) {
      char message[200];
      snprintf(message, sizeof message, "no such option or argument: '%.60s'", option);
      usage_error(message);
    }
    if (i + 1 >= argc) {
      char message[100];
      snprintf(message, sizeof message, "%s takes a value", option);
      usage_error(message);
    }
    const char* value = argv[++i];
    if ((is_ticks && ticks_given) || (is_frames && frames_given) ||
        (is_dump && dump_path != NULL)) {
      char message[100];
      snprintf(message, sizeof message, "%s given more than once", option);
      usage_error(message);
    }
    if (is_ticks) {
      ticks = whole_number(option, value, 0);
      ticks_given = 1;
    } else if (is_frames) {
      frames_to_draw = whole_number(option, value, 1);
      frames_given = 1;
    } else {
      if (value[0] == '\0') {
        usage_error("--dump takes a file name, not ''");
      }
      dump_path = value;
    }
  }
  if (!ticks_given) {
    ticks = ticks_since_midnight();
  }
  run_demonstration(ticks);
  if (dump_path != NULL) {
    write_dump(dump_path);
  }
  return 0;
}
