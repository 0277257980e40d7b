#pragma once

// A read-only field that shows a file's path. Where it is too narrow for
// the whole path it cuts the folders in their middle with an ellipsis, so
// that the path's start and the file's name stay in view (a plain field
// would show the end of the text only, cut anywhere); the whole path is its
// tool tip. While it has the keyboard focus it holds the whole path, to be
// selected and copied.

#include <QLineEdit>

class QFontMetrics;

class ElidedPathField : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY(ElidedPathField)

public:
    explicit ElidedPathField(QWidget *parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString &path);

    // The path as a field of this room (in pixels) shows it: whole when it
    // fits, else its folders cut in the middle before the file's name, else
    // the end of the name.
    static QString shownPath(const QString &path, const QFontMetrics &metrics, int room);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int textRoom() const;
    void showPath();

    QString m_path;
};
