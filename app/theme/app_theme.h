/*
 * Holds the look of the application as plain data and exposes it read-only to QML. The values live
 * in the default initialisers of AppThemeData; buildAppTheme() returns a copy of them, and
 * AppTheme takes that copy in its constructor and serves it through one getter per property.
 * Nothing changes after construction, which is why the properties are CONSTANT and have no change
 * signals. A new value needs three additions to reach QML: the field, the Q_PROPERTY and the
 * getter.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tamiro {

// The application's light theme: every colour and size the screens share. Built once in C++
// and handed to QML through the `Theme` singleton.
struct AppThemeData {
    // Colours are given as red, green and blue; QColor then sets alpha to 255, so they are opaque.
    // Several fields hold equal values, but each is its own literal: changing primary leaves
    // chipText, which has the same colour today, as it was.
    QColor primary{0x3A, 0x46, 0x49}; // buttons, emphasis
    QColor accent{0xC5, 0x9B, 0x49};  // progress, focused input border, FAB
    // A darker gold than accent; navigationSelected is darker still.
    QColor textButton{0xA3, 0x7E, 0x36};
    QColor pageBackground{0xF5, 0xF7, 0xF8};
    QColor surface{0xFF, 0xFF, 0xFF}; // cards, input fills
    QColor text{0x1A, 0x1F, 0x21};
    QColor secondaryText{0x5C, 0x6E, 0x72}; // also secondary icons
    // Equal to text, so the bar has the colour that body text has on light surfaces.
    QColor appBarBackground{0x1A, 0x1F, 0x21};
    QColor appBarText{0xFF, 0xFF, 0xFF};
    int appBarTitlePixelSize = 18;
    // The same grey as divider and chip; change the three together if they are to keep matching.
    QColor cardBorder{0xE3, 0xE8, 0xEA};
    int cardRadius = 14;
    int buttonRadius = 10;
    QColor inputBorder{0xCA, 0xD2, 0xD5};
    // A qreal, unlike the other sizes here, because an int would cut 1.5 down to 1. The property
    // and the getter have to keep the type too.
    qreal inputFocusedBorderWidth = 1.5;
    QColor hintText{0x7C, 0x8B, 0x90};
    int hintPixelSize = 13;
    QColor snackBarBackground{0x2A, 0x32, 0x34};
    QColor snackBarText{0xFF, 0xFF, 0xFF};
    QColor navigationBar{0xFF, 0xFF, 0xFF};
    QColor navigationSelected{0x81, 0x5F, 0x26};
    // Same pale gold as ownerChip, but set separately.
    QColor navigationIndicator{0xF6, 0xEA, 0xC9};
    // Matches secondaryText, so unselected entries look like secondary icons until one of the two
    // is changed.
    QColor navigationOther{0x5C, 0x6E, 0x72};
    QColor divider{0xE3, 0xE8, 0xEA};
    int themeChangeDurationMs = 200;

    // Shared by the account screens and badges.
    QColor cream{0xFB, 0xF5, 0xE6};  // account screens' background, highlighted tiles
    // Not the red of captionCloseHover, which is a separate value; a change to one does not carry
    // over to the other.
    QColor danger{0xDC, 0x26, 0x26}; // error text, unread pills
    QColor gold{0xDF, 0xBE, 0x76};   // highlighted tile border
    QColor ownerChip{0xF6, 0xEA, 0xC9};
    QColor ownerChipText{0x5E, 0x44, 0x19};
    QColor chip{0xE3, 0xE8, 0xEA};
    QColor chipText{0x3A, 0x46, 0x49};
    QColor mutedIcon{0xA3, 0xAF, 0xB3};
    QColor captionCloseHover{0xE8, 0x11, 0x23};
};

// Returns by value, so altering the result does not touch an AppTheme that already exists.
AppThemeData buildAppTheme();

// The QML face of AppThemeData, known there as Theme rather than by its class name. Bindings read
// a CONSTANT property without watching it, so making the theme switchable at run time would need
// NOTIFY signals here as well as new data.
class AppTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor textButton READ textButton CONSTANT)
    Q_PROPERTY(QColor pageBackground READ pageBackground CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
    Q_PROPERTY(QColor appBarBackground READ appBarBackground CONSTANT)
    Q_PROPERTY(QColor appBarText READ appBarText CONSTANT)
    Q_PROPERTY(int appBarTitlePixelSize READ appBarTitlePixelSize CONSTANT)
    Q_PROPERTY(QColor cardBorder READ cardBorder CONSTANT)
    Q_PROPERTY(int cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(int buttonRadius READ buttonRadius CONSTANT)
    Q_PROPERTY(QColor inputBorder READ inputBorder CONSTANT)
    Q_PROPERTY(qreal inputFocusedBorderWidth READ inputFocusedBorderWidth CONSTANT)
    Q_PROPERTY(QColor hintText READ hintText CONSTANT)
    Q_PROPERTY(int hintPixelSize READ hintPixelSize CONSTANT)
    Q_PROPERTY(QColor snackBarBackground READ snackBarBackground CONSTANT)
    Q_PROPERTY(QColor snackBarText READ snackBarText CONSTANT)
    Q_PROPERTY(QColor navigationBar READ navigationBar CONSTANT)
    Q_PROPERTY(QColor navigationSelected READ navigationSelected CONSTANT)
    Q_PROPERTY(QColor navigationIndicator READ navigationIndicator CONSTANT)
    Q_PROPERTY(QColor navigationOther READ navigationOther CONSTANT)
    Q_PROPERTY(QColor divider READ divider CONSTANT)
    Q_PROPERTY(int themeChangeDurationMs READ themeChangeDurationMs CONSTANT)
    Q_PROPERTY(QColor cream READ cream CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor gold READ gold CONSTANT)
    Q_PROPERTY(QColor ownerChip READ ownerChip CONSTANT)
    Q_PROPERTY(QColor ownerChipText READ ownerChipText CONSTANT)
    Q_PROPERTY(QColor chip READ chip CONSTANT)
    Q_PROPERTY(QColor chipText READ chipText CONSTANT)
    Q_PROPERTY(QColor mutedIcon READ mutedIcon CONSTANT)
    Q_PROPERTY(QColor captionCloseHover READ captionCloseHover CONSTANT)

public:
    // The getter names must match the READ names above, because the code moc generates calls them;
    // a getter renamed alone no longer compiles.
    QColor primary() const { return m_data.primary; }
    QColor accent() const { return m_data.accent; }
    QColor textButton() const { return m_data.textButton; }
    QColor pageBackground() const { return m_data.pageBackground; }
    QColor surface() const { return m_data.surface; }
    QColor text() const { return m_data.text; }
    QColor secondaryText() const { return m_data.secondaryText; }
    QColor appBarBackground() const { return m_data.appBarBackground; }
    QColor appBarText() const { return m_data.appBarText; }
    int appBarTitlePixelSize() const { return m_data.appBarTitlePixelSize; }
    QColor cardBorder() const { return m_data.cardBorder; }
    int cardRadius() const { return m_data.cardRadius; }
    int buttonRadius() const { return m_data.buttonRadius; }
    QColor inputBorder() const { return m_data.inputBorder; }
    qreal inputFocusedBorderWidth() const { return m_data.inputFocusedBorderWidth; }
    QColor hintText() const { return m_data.hintText; }
    int hintPixelSize() const { return m_data.hintPixelSize; }
    QColor snackBarBackground() const { return m_data.snackBarBackground; }
    QColor snackBarText() const { return m_data.snackBarText; }
    QColor navigationBar() const { return m_data.navigationBar; }
    QColor navigationSelected() const { return m_data.navigationSelected; }
    QColor navigationIndicator() const { return m_data.navigationIndicator; }
    QColor navigationOther() const { return m_data.navigationOther; }
    QColor divider() const { return m_data.divider; }
    int themeChangeDurationMs() const { return m_data.themeChangeDurationMs; }
    QColor cream() const { return m_data.cream; }
    QColor danger() const { return m_data.danger; }
    QColor gold() const { return m_data.gold; }
    QColor ownerChip() const { return m_data.ownerChip; }
    QColor ownerChipText() const { return m_data.ownerChipText; }
    QColor chip() const { return m_data.chip; }
    QColor chipText() const { return m_data.chipText; }
    QColor mutedIcon() const { return m_data.mutedIcon; }
    QColor captionCloseHover() const { return m_data.captionCloseHover; }

    // The parent has a default so that the QML engine can create the singleton through a
    // constructor without arguments. The data is filled in the initialiser list, before a property
    // can be read.
    explicit AppTheme(QObject *parent = nullptr)
        : QObject(parent)
        , m_data(buildAppTheme())
    {
    }

private:
    // Written only by the constructor; the CONSTANT properties rely on that.
    AppThemeData m_data;
};

} // namespace tamiro
