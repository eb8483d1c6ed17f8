#include "tests/frame/LeitorPlanilha.h"

#include <QString>
#include <QXmlStreamReader>

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace leitor {

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void fail(const std::string& what) {
    throw std::runtime_error(what);
}

std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    if (at + static_cast<std::size_t>(bytes) > b.size()) fail("read past the end at " + std::to_string(at));
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

std::string utf8(const std::u16string& s) {
    return QString::fromStdU16String(s).toStdString();
}

// ---- compound file ----

std::string workbookStream(const std::string& file) {
    static const unsigned char sig[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (file.size() < 512 || std::memcmp(file.data(), sig, 8) != 0) fail("no compound file signature");
    if (le(file, 28, 2) != 0xFFFE) fail("byte order mark");
    const std::size_t sector = std::size_t{1} << le(file, 30, 2);
    if (sector != 512) fail("sector size");
    auto sectorAt = [&](std::uint32_t n) {
        const std::size_t at = 512 + n * sector;
        if (at + sector > file.size()) fail("sector " + std::to_string(n) + " outside the file");
        return at;
    };
    const std::uint32_t fatCount = le(file, 44, 4);
    std::vector<std::uint32_t> fatSectors;
    for (std::uint32_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(le(file, 76 + i * 4, 4));
    for (std::uint32_t d = le(file, 68, 4), n = 0; d != 0xFFFFFFFE && fatSectors.size() < fatCount; ++n) {
        if (n > le(file, 72, 4)) fail("DIFAT chain longer than its count");
        const auto at = sectorAt(d);
        for (int i = 0; i < 127 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(le(file, at + static_cast<std::size_t>(i) * 4, 4));
        d = le(file, at + 127 * 4, 4);
    }
    if (fatSectors.size() != fatCount) fail("FAT sectors missing");
    std::vector<std::uint32_t> fat;
    for (auto s : fatSectors) {
        const auto at = sectorAt(s);
        for (std::size_t i = 0; i < sector / 4; ++i)
            fat.push_back(le(file, at + i * 4, 4));
    }
    auto chain = [&](std::uint32_t start) {
        std::string out;
        for (std::uint32_t s = start, n = 0; s != 0xFFFFFFFE; s = fat.at(s)) {
            if (++n > fat.size()) fail("sector chain loops");
            out.append(file, sectorAt(s), sector);
        }
        return out;
    };
    const std::string dir = chain(le(file, 48, 4));
    for (std::size_t e = 0; e + 128 <= dir.size(); e += 128) {
        const auto nameBytes = le(dir, e + 64, 2);
        std::u16string name;
        for (std::size_t i = 0; i + 2 < nameBytes; i += 2)
            name.push_back(static_cast<char16_t>(le(dir, e + i, 2)));
        if (le(dir, e + 66, 1) == 2 && name == u"Workbook") {
            const auto size = le(dir, e + 120, 4);
            if (size < 4096) fail("workbook stream kept in the mini stream");
            std::string s = chain(le(dir, e + 116, 4));
            if (s.size() < size) fail("workbook stream shorter than its size");
            s.resize(size);
            return s;
        }
    }
    fail("no Workbook stream");
    return {};
}

// ---- BIFF8 ----

struct Record {
    std::uint16_t type;
    std::string data;
    std::size_t pos; // of its header in the stream
};

std::vector<Record> records(const std::string& s, std::size_t from) {
    std::vector<Record> out;
    std::size_t at = from;
    while (at + 4 <= s.size()) {
        const auto type = static_cast<std::uint16_t>(le(s, at, 2));
        const auto len = le(s, at + 2, 2);
        if (len > 8224) fail("record longer than 8224 bytes");
        if (at + 4 + len > s.size()) fail("record cut off");
        out.push_back({type, s.substr(at + 4, len), at});
        at += 4 + len;
        if (type == 0x000A) break; // EOF of this substream
    }
    return out;
}

// Reads strings spread over SST and its CONTINUE records.
class Segments {
public:
    void add(const std::string& d) { parts_.push_back(d); }
    std::uint32_t u(int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return v;
    }
    std::u16string str() {
        const auto cch = u(2);
        auto flags = byte();
        if (flags & 0x0C) fail("rich or extended string in SST");
        std::u16string s;
        while (s.size() < cch) {
            if (pos_ == parts_[part_].size()) { // continued: the option byte comes again
                next();
                flags = byte();
            }
            s.push_back(static_cast<char16_t>((flags & 1) ? u(2) : u(1)));
        }
        return s;
    }

private:
    unsigned char byte() {
        if (pos_ == parts_[part_].size()) next();
        return static_cast<unsigned char>(parts_[part_][pos_++]);
    }
    void next() {
        if (++part_ >= parts_.size()) fail("SST ends early");
        pos_ = 0;
    }
    std::vector<std::string> parts_;
    std::size_t part_ = 0, pos_ = 0;
};

std::u16string xlString(const std::string& d, std::size_t at, int lengthBytes) {
    const auto cch = le(d, at, lengthBytes);
    const auto flags = le(d, at + static_cast<std::size_t>(lengthBytes), 1);
    std::u16string s;
    std::size_t p = at + static_cast<std::size_t>(lengthBytes) + 1;
    for (std::uint32_t i = 0; i < cch; ++i) {
        s.push_back(static_cast<char16_t>((flags & 1) ? le(d, p, 2) : le(d, p, 1)));
        p += (flags & 1) ? 2 : 1;
    }
    return s;
}

std::string builtInFormat(std::uint32_t id) {
    switch (id) {
    case 0:
        return "General";
    case 14:
        return "m/d/yy";
    default:
        return "builtin " + std::to_string(id);
    }
}

} // namespace

Planilha leXls(const std::string& arquivo) {
    const std::string s = workbookStream(readAll(arquivo));
    const auto globals = records(s, 0);
    if (globals.empty() || globals[0].type != 0x0809 || le(globals[0].data, 0, 2) != 0x0600 ||
        le(globals[0].data, 2, 2) != 0x0005)
        fail("no BIFF8 workbook globals BOF");
    if (globals.back().type != 0x000A) fail("globals without EOF");

    std::vector<bool> fontBold;
    std::map<std::uint32_t, std::string> formats;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> xfs; // font, format
    std::vector<std::u16string> sst;
    Planilha p;
    std::uint32_t sheetPos = 0;
    int sheets = 0;
    for (std::size_t i = 0; i < globals.size(); ++i) {
        const auto& r = globals[i];
        switch (r.type) {
        case 0x0042:
            if (le(r.data, 0, 2) != 1200) fail("code page is not UTF-16");
            break;
        case 0x0031:
            fontBold.push_back(le(r.data, 6, 2) >= 700);
            if (fontBold.size() == 4) fontBold.push_back(false); // font 4 does not exist
            break;
        case 0x041E:
            formats[le(r.data, 0, 2)] = utf8(xlString(r.data, 2, 2));
            break;
        case 0x00E0:
            if (r.data.size() != 20) fail("XF record of " + std::to_string(r.data.size()) + " bytes");
            xfs.emplace_back(le(r.data, 0, 2), le(r.data, 2, 2));
            break;
        case 0x0085:
            sheetPos = le(r.data, 0, 4);
            p.nome = utf8(xlString(r.data, 6, 1));
            ++sheets;
            break;
        case 0x00FC: {
            Segments seg;
            seg.add(r.data);
            for (std::size_t j = i + 1; j < globals.size() && globals[j].type == 0x003C; ++j)
                seg.add(globals[j].data);
            seg.u(4);
            const auto unique = seg.u(4);
            for (std::uint32_t k = 0; k < unique; ++k)
                sst.push_back(seg.str());
            break;
        }
        case 0x00FF: {
            // Each bucket's entry points at the start of its first string, also inside a CONTINUE.
            const auto perBucket = le(r.data, 0, 2);
            for (std::size_t b = 0; 2 + b * 8 + 8 <= r.data.size(); ++b) {
                const auto ib = le(r.data, 2 + b * 8, 4), cb = le(r.data, 6 + b * 8, 2);
                const std::u16string& first = sst.at(b * perBucket);
                bool inRecord = false;
                for (const auto& other : globals)
                    inRecord = inRecord || ((other.type == 0x00FC || other.type == 0x003C) && other.pos + cb == ib);
                if (!inRecord || le(s, ib, 2) != first.size()) fail("EXTSST entry " + std::to_string(b));
            }
            break;
        }
        default:
            break;
        }
    }
    if (sheets != 1) fail("expected one sheet");
    if (xfs.size() < 16) fail("fewer than 16 XF records");

    const auto sheet = records(s, sheetPos);
    if (sheet.empty() || sheet[0].type != 0x0809 || le(sheet[0].data, 2, 2) != 0x0010)
        fail("sheet position does not point at a worksheet BOF");
    if (sheet.back().type != 0x000A) fail("worksheet without EOF");
    if (sheet.size() < 2 || sheet[sheet.size() - 2].type != 0x023E) fail("the window is not the sheet's last record");
    // The order the format lays down: dimensions before the cells, each cell's ROW record before it,
    // the window after the last cell.
    std::uint32_t rows = 0, cols = 0;
    std::map<int, std::uint32_t> rowRecords; // row -> its last column + 1
    bool window = false;
    for (const auto& r : sheet) {
        if (r.type == 0x0200) {
            rows = le(r.data, 4, 4);
            cols = le(r.data, 10, 2);
            continue;
        }
        if (r.type == 0x0208) {
            rowRecords[static_cast<int>(le(r.data, 0, 2))] = le(r.data, 4, 2);
            continue;
        }
        if (r.type == 0x023E) window = true;
        if (r.type != 0x0203 && r.type != 0x00FD && r.type != 0x0205) continue;
        if (window) fail("cell after the window record");
        const int row = static_cast<int>(le(r.data, 0, 2)), col = static_cast<int>(le(r.data, 2, 2));
        if (!rowRecords.count(row) || static_cast<std::uint32_t>(col) >= rowRecords[row])
            fail("cell without its ROW record");
        if (static_cast<std::uint32_t>(row) >= rows || static_cast<std::uint32_t>(col) >= cols)
            fail("cell outside the sheet's dimensions");
        const auto xf = xfs.at(le(r.data, 4, 2));
        Celula c;
        c.negrito = fontBold.at(xf.first);
        c.formato = formats.count(xf.second) ? formats[xf.second] : builtInFormat(xf.second);
        if (r.type == 0x0203) {
            c.tipo = Celula::Tipo::Numero;
            const std::uint64_t bits = le(r.data, 6, 4) | (std::uint64_t{le(r.data, 10, 4)} << 32);
            std::memcpy(&c.numero, &bits, sizeof c.numero);
        } else if (r.type == 0x00FD) {
            c.tipo = Celula::Tipo::Texto;
            c.texto = utf8(sst.at(le(r.data, 6, 4)));
        } else {
            if (le(r.data, 7, 1) != 0) fail("error cell");
            c.tipo = Celula::Tipo::Logico;
            c.logico = le(r.data, 6, 1) != 0;
        }
        if (!p.celulas.emplace(std::make_pair(row, col), c).second) fail("two records for one cell");
    }
    return p;
}

// ---- zip and Office Open XML ----

namespace {

std::map<std::string, std::string> unzip(const std::string& z) {
    // The end of central directory record, searched from the end.
    std::size_t eocd = std::string::npos;
    for (std::size_t i = z.size() >= 22 ? z.size() - 22 : 0; i + 1 > 0; --i)
        if (le(z, i, 4) == 0x06054B50) {
            eocd = i;
            break;
        }
    if (eocd == std::string::npos) fail("not a zip file");
    const auto entries = le(z, eocd + 10, 2);
    std::size_t at = le(z, eocd + 16, 4);
    std::map<std::string, std::string> out;
    for (std::uint32_t e = 0; e < entries; ++e) {
        if (le(z, at, 4) != 0x02014B50) fail("bad central directory entry");
        const auto method = le(z, at + 10, 2);
        const auto csize = le(z, at + 20, 4), usize = le(z, at + 24, 4);
        const auto nlen = le(z, at + 28, 2), xlen = le(z, at + 30, 2), clen = le(z, at + 32, 2);
        const auto local = le(z, at + 42, 4);
        const std::string name = z.substr(at + 46, nlen);
        at += 46 + nlen + xlen + clen;
        if (le(z, local, 4) != 0x04034B50) fail("bad local header of " + name);
        const std::size_t data = local + 30 + le(z, local + 26, 2) + le(z, local + 28, 2);
        const std::string packed = z.substr(data, csize);
        std::string plain;
        if (method == 0) {
            plain = packed;
        } else if (method == 8) {
            plain.resize(usize);
            z_stream zs{};
            if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) fail("inflateInit2");
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
            zs.avail_in = static_cast<uInt>(packed.size());
            zs.next_out = reinterpret_cast<Bytef*>(plain.data());
            zs.avail_out = static_cast<uInt>(plain.size());
            const int rc = inflate(&zs, Z_FINISH);
            inflateEnd(&zs);
            if (rc != Z_STREAM_END || zs.total_out != usize) fail("cannot inflate " + name);
        } else {
            fail("compression method " + std::to_string(method));
        }
        out[name] = plain;
    }
    return out;
}

std::pair<int, int> cellRef(const QString& ref) {
    int col = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter())
        col = col * 26 + (ref[i++].unicode() - 'A' + 1);
    return {ref.mid(i).toInt() - 1, col - 1};
}

} // namespace

Planilha leXlsx(const std::string& arquivo) {
    const auto parts = unzip(readAll(arquivo));
    for (const char* required : {"[Content_Types].xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml"})
        if (!parts.count(required)) fail(std::string("part missing: ") + required);

    Planilha p;
    {
        QXmlStreamReader x(QString::fromStdString(parts.at("xl/workbook.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"sheet")
                p.nome = x.attributes().value("name").toString().toStdString();
        }
    }
    std::vector<std::string> shared;
    if (parts.count("xl/sharedStrings.xml")) {
        QXmlStreamReader x(QString::fromStdString(parts.at("xl/sharedStrings.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") shared.emplace_back();
            if (x.isStartElement() && x.name() == u"t") shared.back() += x.readElementText().toStdString();
        }
        if (x.hasError()) fail("sharedStrings.xml: " + x.errorString().toStdString());
    }
    std::map<int, std::string> numFmts;
    std::vector<bool> fontBold;
    std::vector<std::pair<int, int>> xfs; // font, numFmt
    {
        QXmlStreamReader x(QString::fromStdString(parts.at("xl/styles.xml")));
        bool inCellXfs = false, inFonts = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == u"numFmt")
                    numFmts[x.attributes().value("numFmtId").toInt()] =
                        x.attributes().value("formatCode").toString().toStdString();
                else if (x.name() == u"fonts")
                    inFonts = true;
                else if (inFonts && x.name() == u"font")
                    fontBold.push_back(false);
                else if (inFonts && x.name() == u"b")
                    fontBold.back() = true;
                else if (x.name() == u"cellXfs")
                    inCellXfs = true;
                else if (inCellXfs && x.name() == u"xf")
                    xfs.emplace_back(x.attributes().value("fontId").toInt(), x.attributes().value("numFmtId").toInt());
            } else if (x.isEndElement()) {
                if (x.name() == u"fonts") inFonts = false;
                if (x.name() == u"cellXfs") inCellXfs = false;
            }
        }
        if (x.hasError()) fail("styles.xml: " + x.errorString().toStdString());
    }
    QXmlStreamReader x(QString::fromStdString(parts.at("xl/worksheets/sheet1.xml")));
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != u"c") continue;
        const auto pos = cellRef(x.attributes().value("r").toString());
        const QString t = x.attributes().value("t").toString();
        const int s = x.attributes().hasAttribute("s") ? x.attributes().value("s").toInt() : 0;
        QString v;
        while (!(x.isEndElement() && x.name() == u"c") && !x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && (x.name() == u"v" || x.name() == u"t")) v = x.readElementText();
        }
        Celula c;
        const auto& xf = xfs.at(static_cast<std::size_t>(s));
        c.negrito = fontBold.at(static_cast<std::size_t>(xf.first));
        c.formato =
            numFmts.count(xf.second) ? numFmts[xf.second] : builtInFormat(static_cast<std::uint32_t>(xf.second));
        if (t == "s") {
            c.tipo = Celula::Tipo::Texto;
            c.texto = shared.at(static_cast<std::size_t>(v.toInt()));
        } else if (t == "str" || t == "inlineStr") {
            c.tipo = Celula::Tipo::Texto;
            c.texto = v.toStdString();
        } else if (t == "b") {
            c.tipo = Celula::Tipo::Logico;
            c.logico = v == "1";
        } else {
            c.tipo = Celula::Tipo::Numero;
            c.numero = v.toDouble();
        }
        p.celulas[pos] = c;
    }
    if (x.hasError()) fail("sheet1.xml: " + x.errorString().toStdString());
    return p;
}

} // namespace leitor
