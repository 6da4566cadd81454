// SPDX-License-Identifier: GPL-3.0-or-later
// Turns one of the images shown at start into C++ source when Cartivo is built: the window
// then paints it straight from the program, with no image reader to find and no file to
// decode before the first paint.
//   embed_image IMAGE OUTPUT.cpp NAME
#include <QImage>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: embed_image IMAGE OUTPUT.cpp NAME\n";
        return 2;
    }
    const QImage read(QString::fromLocal8Bit(argv[1]));
    if (read.isNull()) {
        std::cerr << "embed_image: cannot read " << argv[1] << '\n';
        return 1;
    }
    const QImage image = read.convertToFormat(QImage::Format_RGB32);
    std::ofstream out(argv[2], std::ios::binary);
    out << "// SPDX-License-Identifier: GPL-3.0-or-later\n// Made from "
        << QString::fromLocal8Bit(argv[1]).section('/', -1).toStdString()
        << " when Cartivo is built.\n"
        << "#include \"ui/embedded_image.h\"\n\n"
        << "namespace cartivo::ui {\n\nnamespace {\n"
        << "const quint32 kPixels[] = {\n";
    char word[16];
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            std::snprintf(word, sizeof word, "0x%08x,", static_cast<unsigned>(line[x]));
            out << word << ((x % 8 == 7 || x + 1 == image.width()) ? "\n" : "");
        }
    }
    out << "};\n}  // namespace\n\n"
        << "extern const EmbeddedImage " << argv[3] << "{" << image.width() << ", "
        << image.height() << ", kPixels};\n\n"
        << "}  // namespace cartivo::ui\n";
    out.close();
    if (!out) {
        std::cerr << "embed_image: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
