// The save dialogs' starting folder: each kind of file starts where it was last saved, kept in
// the program's own settings file, and in the user's Documents folder before that or when the
// remembered folder is gone. Driven through the real QFileDialog (Qt's own under the offscreen
// platform, as under any platform without a native one).

#include "common/Prompts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class PromptsTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startFolder_data();
    void startFolder();

private:
    QString m_documents;
};

namespace {
// Saves through the next file dialog under the name given, and tells the folder the dialog
// opened in.
QString saveThroughDialog(WidgetPrompts &prompts, const QString &suffix, const QString &path)
{
    QString openedIn;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer.stop();
        openedIn = dialog->directory().absolutePath();
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Save)
            ->click();
    });
    timer.start();
    const QString chosen = prompts.saveFileName(nullptr, QStringLiteral("Save"),
                                                QStringLiteral("Files (*.%1)").arg(suffix), suffix,
                                                QString());
    if (chosen != path)
        return QStringLiteral("(the dialog returned '%1')").arg(chosen);
    return openedIn;
}
} // namespace

void PromptsTest::initTestCase()
{
    // The test runs in a home of its own (the test launcher's); the Documents folder is the
    // XDG default there.
    QVERIFY(QDir::homePath().startsWith(QDir::tempPath()));
    m_documents = QDir::home().filePath(QStringLiteral("Documents"));
    QVERIFY(QDir().mkpath(m_documents));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), m_documents);
}

void PromptsTest::startFolder_data()
{
    QTest::addColumn<QString>("savedBefore"); // the kind saved once before, or empty
    QTest::addColumn<bool>("folderGone");     // its folder removed since
    QTest::addColumn<QString>("asked");       // the kind saved now
    QTest::addColumn<bool>("startsInLast");   // else in Documents

    QTest::newRow("first save: Documents") << QString() << false << "rtf" << false;
    QTest::newRow("same kind: its last folder") << "rtf" << false << "rtf" << true;
    QTest::newRow("PDF after RTF: Documents") << "rtf" << false << "pdf" << false;
    QTest::newRow("CSV, its folder kept") << "csv" << false << "csv" << true;
    QTest::newRow("folder gone: Documents") << "pdf" << true << "pdf" << false;
}

void PromptsTest::startFolder()
{
    QFETCH(QString, savedBefore);
    QFETCH(bool, folderGone);
    QFETCH(QString, asked);
    QFETCH(bool, startsInLast);

    // A settings file of its own per row.
    static int row = 0;
    const QString settingsName = QStringLiteral("lotuswheel-prompts-%1").arg(++row);
    const QString configFile =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(settingsName + QStringLiteral(".conf"));
    QFile::remove(configFile);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString last = QDir(elsewhere.path()).filePath(QStringLiteral("results"));
    QVERIFY(QDir().mkpath(last));

    WidgetPrompts prompts(settingsName);
    if (!savedBefore.isEmpty()) {
        const QString path = QDir(last).filePath(QStringLiteral("before.") + savedBefore);
        QCOMPARE(saveThroughDialog(prompts, savedBefore, path), m_documents);
        // Kept in the program's settings file, under the kind.
        const QSettings stored(configFile, QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("Folders/") + savedBefore).toString(), last);
    }
    if (folderGone)
        QVERIFY(QDir(last).removeRecursively());

    const QString now = QDir(m_documents).filePath(QStringLiteral("now.") + asked);
    QCOMPARE(saveThroughDialog(prompts, asked, now), startsInLast ? last : m_documents);
}

QTEST_MAIN(PromptsTest)
#include "tst_prompts.moc"
