// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows form: Qt's offscreen platform under Wine finds no fonts, so Tahoma, the face Qt
// draws "MS Shell Dlg" in, is handed to it from the bytes GDI has of it, regular and bold.
#include <windows.h>

#include <QByteArray>
#include <QFontDatabase>
#include <QtDebug>

#include "tests/support/test_fonts.h"

namespace cartivo::test {

namespace {

QByteArray FontFileOf(const wchar_t* face, int weight) {
    QByteArray bytes;
    const HDC context = ::CreateCompatibleDC(nullptr);
    const HFONT font =
        ::CreateFontW(0, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    if (context && font) {
        const HGDIOBJ previous = ::SelectObject(context, font);
        const DWORD size = ::GetFontData(context, 0, 0, nullptr, 0);
        if (size != GDI_ERROR && size > 0) {
            bytes.resize(static_cast<qsizetype>(size));
            if (::GetFontData(context, 0, 0, bytes.data(), size) != size)
                bytes.clear();
        }
        ::SelectObject(context, previous);
    }
    if (font)
        ::DeleteObject(font);
    if (context)
        ::DeleteDC(context);
    return bytes;
}

}  // namespace

void AddPlatformFonts() {
    for (const int weight : {FW_NORMAL, FW_BOLD}) {
        const QByteArray file = FontFileOf(L"Tahoma", weight);
        if (file.isEmpty() || QFontDatabase::addApplicationFontFromData(file) < 0)
            qWarning() << "Tahoma of weight" << weight << "could not be given to Qt";
    }
}

}  // namespace cartivo::test
