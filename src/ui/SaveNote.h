#pragma once

#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

class Failure;
class QLabel;
class QToolButton;

// A short note that says where a file went ("Opgeslagen: menu.png" and its
// folder, with "Map openen") or that the card was printed; or that a file
// was not saved or the card not printed, and why. It floats over its host
// below the host's title bar, where it hides nothing the host keeps clear
// (NotePlacement); where it must, it moves away from what the pointer or
// the focus goes into. A note of
// success leaves after a few seconds, unless the pointer rests on it; a note
// of failure stays until it is closed, since the card is lost with the
// window. Screen readers are alerted. It never takes the focus, so typing
// goes on where it was; the full folder is in its accessible description.
// Clicks on it stop at it.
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

    // What the note must not hide, in its host's coordinates; asked each
    // time the note is placed.
    using KeepClear = std::function<QList<QRect>()>;
    void setKeepClear(KeepClear rects);

    // Writes the failure that thrown stands for to the diagnostic output
    // and, when it is one to tell the owner of, shows it on host (unless
    // host is gone by now).
    static void tell(QWidget *host, const std::exception &thrown);

    // "Opgeslagen: <fileName>" with the folder it is in.
    void showSaved(const QString &fileName, const QString &folder);
    // "Afgedrukt op <printer>" once the print system has accepted the job
    // (confirmed); "Naar <printer> gestuurd" where it cannot tell.
    void showPrinted(const QString &printerName, bool confirmed);
    // What did not happen and why, as the failure tells the owner.
    void showFailure(const Failure &failure);

    bool isFailure() const { return m_failure; }
    // Whether the note is on its way out by itself (a success, not pointed at).
    bool leavesByItself() const { return m_timeout.isActive(); }
    QString text() const;
    // The line below the text: the folder, or why a failure happened.
    QString detail() const;
    QString folder() const { return m_folder; }
    // The folder as the note shows it, shortened in the middle where long.
    QString shownFolder() const;
    QToolButton *openFolderButton() const { return m_openFolder; }
    QToolButton *closeButton() const { return m_close; }

public slots:
    void openFolder();
    // Places the note anew; the host calls it when what it keeps clear moves.
    void place();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SaveNote(QWidget *host);
    void present(const QString &text, const QString &detail, const QString &folder, bool failure);
    void elideDetail();

    QLabel *m_text;
    QLabel *m_folderLabel;
    QToolButton *m_openFolder;
    QToolButton *m_close;
    QString m_folder;
    QString m_detail;
    bool m_failure = false;
    QTimer m_timeout;
    KeepClear m_keepClear;
    std::optional<QPoint> m_pointer; // in the host, while on the note
};
