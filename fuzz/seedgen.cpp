// Writes the fuzzer's seed corpus into the folder given: small JPEG files made with libjpeg's
// compressor, one for each coding path the loader takes (colour spaces, sampling, progressive,
// restart markers, optimised tables, arithmetic coding, pictures under a block), plus cut-off files.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// An aggregate that main()'s table fills by position: reordering fields, or inserting one before
// the end, would silently change what the existing rows mean. A row may stop early and take the
// defaults for the rest.
struct Seed {
    const char *name;
    int width, height;
    J_COLOR_SPACE input;    // JCS_RGB, JCS_GRAYSCALE or JCS_CMYK
    J_COLOR_SPACE stored;   // the file's colour space
    // With YCbCr the two chroma components stay at 1×1, so 2, 2 gives 4:2:0, 2, 1 gives 4:2:2 and
    // 4, 1 gives 4:1:1.
    int hSamp = 2, vSamp = 2; // luma (or first component) sampling
    bool progressive = false;
    bool arithmetic = false;
    bool optimize = false;
    // Counted in rows of MCUs, not of pixels; 0 writes no restart markers.
    int restartRows = 0;
    bool adobe = true;      // for CMYK and YCCK
    int quality = 75;
    int keepPercent = 100;  // cut the file off after this share of its bytes
};

// Compresses one generated picture in memory and returns its bytes, shortened if the seed asks for
// it. The order of the settings matters, since several libjpeg calls overwrite what earlier ones
// set.
std::vector<unsigned char> Encode(const Seed &s)
{
    jpeg_compress_struct c {};
    jpeg_error_mgr jerr {};
    c.err = jpeg_std_error(&jerr); // a seed libjpeg cannot write ends the program
    jpeg_create_compress(&c);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);

    c.image_width = JDIMENSION(s.width);
    c.image_height = JDIMENSION(s.height);
    c.input_components = s.input == JCS_GRAYSCALE ? 1 : s.input == JCS_CMYK ? 4 : 3;
    c.in_color_space = s.input;
    // Needs in_color_space already set, as it derives the default file colour space from it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, s.quality, TRUE);
    // Resets the component table and the Adobe marker flag, so the marker choice and the sampling
    // factors below must follow it.
    jpeg_set_colorspace(&c, s.stored);
    if (s.stored == JCS_CMYK || s.stored == JCS_YCCK)
        c.write_Adobe_marker = s.adobe ? TRUE : FALSE;
    c.comp_info[0].h_samp_factor = s.hSamp;
    c.comp_info[0].v_samp_factor = s.vSamp;
    // Builds its scan script from the component count and the stored colour space, so it too must
    // come after jpeg_set_colorspace().
    if (s.progressive)
        jpeg_simple_progression(&c);
    c.arith_code = s.arithmetic ? TRUE : FALSE;
    c.optimize_coding = s.optimize ? TRUE : FALSE;
    c.restart_in_rows = s.restartRows;
    jpeg_start_compress(&c, TRUE);
    const char comment[] = "Velora seed";
    // libjpeg accepts extra markers only between jpeg_start_compress() and the first scanline. The
    // length leaves out the terminating null: 11 bytes are written.
    jpeg_write_marker(&c, JPEG_COM, reinterpret_cast<const JOCTET *>(comment), sizeof comment - 1);

    // Bands and a gradient, so that the blocks carry AC terms and not only DC.
    std::vector<JSAMPLE> row(std::size_t(s.width) * std::size_t(c.input_components));
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        // The mask wraps the sum into a byte: x = 30, y = 10, k = 2 gives 210 + 30 + 120 + 0 =
        // 360, stored as 104. The last term adds 90 in every other 8×8 square.
        for (int x = 0; x < s.width; ++x)
            for (int k = 0; k < c.input_components; ++k)
                row[std::size_t(x * c.input_components + k)] = JSAMPLE((x * 7 + y * 3 + k * 60 + ((x / 8 + y / 8) % 2) * 90) & 0xFF);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // `buffer` and `size` are final only after jpeg_finish_compress(), as the memory destination
    // may move to a larger block while it writes. jpeg_destroy_compress() leaves that block to the
    // caller, hence the copy and the free().
    std::vector<unsigned char> jpeg(buffer, buffer + size);
    std::free(buffer);
    // Rounds down: 999 bytes at 60 percent leave 599. A cut file loses its end marker along with
    // the last part of its data.
    jpeg.resize(jpeg.size() * std::size_t(s.keepPercent) / 100);
    return jpeg;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // Sizes are mostly no multiple of the MCU, to reach partly filled edge blocks: 61×37 at 4:2:0
    // takes 4×3 MCUs of 16×16. "restarts.jpg", 48 rows high, has three MCU rows and so two restart
    // markers between them.
    std::vector<Seed> seeds = {
        {"baseline-420.jpg", 61, 37, JCS_RGB, JCS_YCbCr},
        {"baseline-422.jpg", 33, 17, JCS_RGB, JCS_YCbCr, 2, 1},
        {"baseline-444.jpg", 20, 12, JCS_RGB, JCS_YCbCr, 1, 1},
        {"baseline-411.jpg", 40, 9, JCS_RGB, JCS_YCbCr, 4, 1},
        {"one-pixel.jpg", 1, 1, JCS_RGB, JCS_YCbCr},
        {"rgb.jpg", 17, 9, JCS_RGB, JCS_RGB, 1, 1},
        {"grey.jpg", 24, 16, JCS_GRAYSCALE, JCS_GRAYSCALE, 1, 1},
        {"cmyk-adobe.jpg", 16, 16, JCS_CMYK, JCS_CMYK, 1, 1},
        {"cmyk-plain.jpg", 16, 8, JCS_CMYK, JCS_CMYK, 1, 1, false, false, false, 0, false},
        {"ycck.jpg", 18, 10, JCS_CMYK, JCS_YCCK},
        {"progressive.jpg", 61, 37, JCS_RGB, JCS_YCbCr, 2, 2, true},
        {"progressive-grey.jpg", 30, 20, JCS_GRAYSCALE, JCS_GRAYSCALE, 1, 1, true},
        {"progressive-cmyk.jpg", 16, 16, JCS_CMYK, JCS_CMYK, 1, 1, true},
        {"optimized.jpg", 40, 24, JCS_RGB, JCS_YCbCr, 2, 2, false, false, true},
        {"restarts.jpg", 48, 48, JCS_RGB, JCS_YCbCr, 2, 2, false, false, false, 1},
        {"restarts-progressive.jpg", 48, 32, JCS_RGB, JCS_YCbCr, 2, 2, true, false, false, 1},
        {"arithmetic.jpg", 16, 16, JCS_RGB, JCS_YCbCr, 2, 2, false, true},
        {"arithmetic-progressive.jpg", 35, 21, JCS_RGB, JCS_YCbCr, 2, 2, true, true},
        {"arithmetic-restarts.jpg", 32, 48, JCS_RGB, JCS_YCbCr, 2, 1, false, true, false, 1},
        {"tiny-420.jpg", 5, 7, JCS_RGB, JCS_YCbCr},
        {"tiny-progressive.jpg", 7, 3, JCS_RGB, JCS_YCbCr, 2, 1, true},
        {"quality-100.jpg", 16, 16, JCS_RGB, JCS_YCbCr, 1, 1, false, false, false, 0, true, 100},
        {"cut.jpg", 61, 37, JCS_RGB, JCS_YCbCr, 2, 2, false, false, false, 0, true, 75, 60},
        {"progressive-cut.jpg", 61, 37, JCS_RGB, JCS_YCbCr, 2, 2, true, false, false, 0, true, 75, 50},
        {"arithmetic-cut.jpg", 61, 37, JCS_RGB, JCS_YCbCr, 2, 2, false, true, false, 0, true, 75, 60},
    };
    for (const Seed &s : seeds) {
        const std::vector<unsigned char> jpeg = Encode(s);
        const std::string path = std::string(argv[1]) + "/" + s.name;
        std::FILE *f = std::fopen(path.c_str(), "wb");
        // The order counts: fwrite() needs an open file, and fclose() is checked because buffered
        // bytes may fail to reach the disk only then.
        if (!f || std::fwrite(jpeg.data(), 1, jpeg.size(), f) != jpeg.size() || std::fclose(f) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
