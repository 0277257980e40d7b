#pragma once

// The code viewer's settings, shared by the debugger and the profiler, as
// the configuration holds them: the entries of the blocks "editor" and
// "fonts" of the user configuration file. The configuration creates one as
// its child, offers it every entry of those blocks while a file is read,
// lets it write them back, and routes its change and unknown-entry signals.
//
// This form keeps the entries of its blocks as read and writes them back
// unchanged; the typed settings and the options page come with the code
// viewer.

#include <QMap>
#include <QObject>
#include <QString>

class EditorConfig : public QObject
{
    Q_OBJECT

public:
    typedef QMap<QString, QString> Block;
    typedef QMap<QString, Block> BlockTable;

    explicit EditorConfig(QObject *parent = nullptr);

    // Back to the defaults; emits nothing.
    void setDefaults();
    // True when the block is "editor" or "fonts" (the entry is kept);
    // false for any other block.
    bool readConfigValue(const QString &block, const QString &key, const QString &value);
    // Sets the kept entries of both blocks in the table (nothing removed).
    void writeConfig(BlockTable &table) const;
    // Upgrade after reading a file of that version.
    void upgrade(int version);

    // One kept entry; a null text when there is none.
    QString value(const QString &block, const QString &key) const;

    // "editor" / "lint enabled": whether static code checks run
    // automatically. True unless the kept entry reads as no ("yes" or
    // "true" in any letter case are true).
    bool isLintEnabled() const;

public slots:
    // Keeps the entry as "yes" or "no" and announces "lint enabled", every
    // time.
    void setLintEnabled(bool b);

signals:
    void editorConfigChanged();
    void editorConfigChanged(QString block);
    void unrecognised(QString block, QString key, QString value);

private:
    BlockTable m_blocks;
};
