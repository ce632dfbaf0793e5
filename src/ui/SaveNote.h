#pragma once

#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

// A short note that says where a file went ("Opgeslagen: menu.png" and its
// folder, with "Map openen") or that the card was printed. It floats at the
// top of its host below the host's title bar, above whatever lies there,
// for a few seconds; the pointer resting on it keeps it. Screen readers are
// alerted. It never takes the focus, so typing goes on where it was; the
// full folder is in its accessible description. Clicks on it stop at it.
class SaveNote : public QWidget
{
    Q_OBJECT
public:
    static constexpr int shownMs = 5000;
    static constexpr int margin = 16;
    static constexpr int maximumWidth = 560;

    // How "Map openen" opens a folder; tests replace it. An empty one
    // restores QDesktopServices::openUrl.
    using UrlOpener = std::function<bool(const QUrl &)>;
    static void setUrlOpener(UrlOpener opener);

    // The note of host, made on first use: a later note replaces the one
    // showing.
    static SaveNote *on(QWidget *host);

    // "Opgeslagen: <fileName>" with the folder it is in.
    void showSaved(const QString &fileName, const QString &folder);
    // "Afgedrukt", or "Afgedrukt op <printer>".
    void showPrinted(const QString &printerName);

    QString text() const;
    QString folder() const { return m_folder; }
    // The folder as the note shows it, shortened in the middle where long.
    QString shownFolder() const;
    QToolButton *openFolderButton() const { return m_openFolder; }
    QToolButton *closeButton() const { return m_close; }

public slots:
    void openFolder();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SaveNote(QWidget *host);
    void present(const QString &text, const QString &folder);
    void place();
    void elideFolder();

    QLabel *m_text;
    QLabel *m_folderLabel;
    QToolButton *m_openFolder;
    QToolButton *m_close;
    QString m_folder;
    QTimer m_timeout;
};
