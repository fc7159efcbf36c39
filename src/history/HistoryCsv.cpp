/*
 * Writes recorded runs as CSV. historyCsv emits a header, then one row per tested chakra, and
 * passes each text field through csvField.
 */
#include "HistoryCsv.h"

#include "common/ChakraTable.h"

QByteArray csvField(const QString &field)
{
    QByteArray bytes = field.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\r') &&
        !bytes.contains('\n'))
        return bytes;
    // For example, a"b,c becomes "a""b,c".
    bytes.replace('"', "\"\"");
    return '"' + bytes + '"';
}

QByteArray historyCsv(const QList<RecordedRun> &runs)
{
    QByteArray csv = "moment,chakra,tally,state\r\n";
    for (const RecordedRun &run : runs) {
        // The moment as it was where the run ended: local time with its offset.
        const QString moment =
            run.moment.toOffsetFromUtc(run.utcOffsetSeconds).toString(Qt::ISODate);
        for (const RecordedChakra &chakra : run.chakras) {
            // Indices outside the chakra table are skipped, so ChakraTable::name only gets valid
            // ones.
            if (chakra.chakra < 0 || chakra.chakra >= ChakraTable::Count)
                continue;
            csv += csvField(moment) + ',' + csvField(ChakraTable::name(chakra.chakra)) + ',' +
                   QByteArray::number(chakra.tally) + ',' + csvField(stateName(chakra.state)) +
                   "\r\n";
        }
    }
    return csv;
}
