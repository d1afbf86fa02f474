// libFuzzer target: arbitrary bytes as a dropped text file. Every input must end in records and
// perhaps the file error, never in a crash, a hang or a sanitizer report; every record's texts
// must be whole UTF-16 without a double quote, its title and content without "|", its dates
// either refused or put into the stored form, and the records must come back when exported and
// read again: unchanged, but for a CR LF in a date or word field (CR CR LF in the file), which
// is written as it stands and so reads back as LF. Built by the CMake preset "fuzz" only.
#include "exchange/datetext.h"
#include "exchange/textexport.h"
#include "exchange/textimport.h"
#include "store/timevalue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition, const char *what)
{
    if (!condition) {
        qWarning("fuzz_textimport: %s", what);
        std::abort();
    }
}

bool IsValidText(const QString &text)
{
    return QStringView(text).isValidUtf16() && !text.contains(u'"');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TextImport read = ReadTextImport(QByteArrayView(data, qsizetype(size)));
    Check(read.error.isEmpty() || read.error == kTextFileError, "an error other than the file error");

    std::vector<ExchangeRow> rows;
    qint32 line = 1;
    for (const ExchangeRecord &record : read.records) {
        Check(record.line > line, "records out of line order");
        line = record.line;
        for (const QString &text : record.row.Cells())
            Check(IsValidText(text), "a text that is not whole UTF-16 or holds a quote");
        Check(!record.row.title.contains(u'|') && !record.row.content.contains(u'|'), "a | left in title or content");

        ExchangeRow dated = record.row;
        if (!NormaliseRowDates(dated))
            Check(IsStoredDateTimeText(dated.beginText) && IsStoredDateTimeText(dated.endText),
                  "a date accepted but not in the stored form");
        rows.push_back(record.row);
    }
    std::vector<ExchangeRow> expected = rows;
    for (ExchangeRow &row : expected) {
        for (QString *text : {&row.beginText, &row.endText, &row.wholeDayWord, &row.remindingWord})
            text->replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }

    const TextImport again = ReadTextImport(ExportText(rows));
    Check(again.error.isEmpty() && again.records.size() == rows.size(), "the export of the records does not read back");
    for (size_t i = 0; i < rows.size(); ++i)
        Check(again.records[i].row == expected[i], "a record changed through export and import");
    return 0;
}
