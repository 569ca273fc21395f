#include "csvproblems.h"

void CsvProblems::add(int line, const QString &what)
{
    addPart(line, QStringLiteral("Line %1: %2").arg(line).arg(what), what);
}

void CsvProblems::add(int line, int column, const QString &heading, const QString &what)
{
    const QString part
        = QStringLiteral("column %1 (%2): %3").arg(column).arg(oneLine(heading), what);
    addPart(line, QStringLiteral("Line %1, ").arg(line) + part, part);
}

void CsvProblems::addPart(int line, const QString &first, const QString &more)
{
    if (total > 0 && line == lastLine) {
        // Counted once: the line's entry says all that is wrong with it.
        if (total <= described)
            texts.last() += QStringLiteral("; ") + more;
        return;
    }
    lastLine = line;
    if (total++ < described)
        texts.append(first);
}

QString CsvProblems::report() const
{
    QString text = texts.join(QLatin1Char('\n'));
    if (total > texts.size())
        text += QStringLiteral("\n… and %1 more, %2 in all.").arg(total - texts.size()).arg(total);
    return text;
}

QString CsvProblems::quoted(std::string_view text)
{
    // Only what is shown is decoded: a value may be megabytes long.
    const std::string_view start = text.substr(0, shownLength * 4 + 4);
    QString value = oneLine(QString::fromUtf8(start.data(), static_cast<int>(start.size())));
    if (start.size() < text.size() && !value.endsWith(QChar(0x2026)))
        value = value.left(shownLength) + QChar(0x2026);
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QString CsvProblems::oneLine(const QString &text)
{
    QString line;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        // U+2400 onwards pictures the controls: a line break shows as ␊, a zero byte as ␀.
        if (code < 0x20)
            line += QChar(0x2400 + code);
        else if (code == 0x7F)
            line += QChar(0x2421);
        else
            line += c;
        if (line.size() > shownLength)
            return line.left(shownLength) + QChar(0x2026);
    }
    return line;
}
