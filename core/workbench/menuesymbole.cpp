/*
 * Looks up the icon for a menu entry's image number by a linear search through a fixed table. Each
 * row pairs an icon-theme name with a standard pixmap of the widget style, which serves as the
 * fallback icon. A number not in the table gives a null icon. Numbers 12 and 18 name the same
 * theme icon and the same fallback.
 */
#include "core/workbench/menuesymbole.h"

#include <QStyle>

namespace {

struct Symbol
{
    int bildIndex;
    const char *themenName;
    QStyle::StandardPixmap ersatz;
};

constexpr Symbol kSymbole[] = {
    {5, "list-remove", QStyle::SP_TrashIcon},
    {6, "document-save-as", QStyle::SP_DialogSaveButton},
    {7, "list-add", QStyle::SP_FileIcon},
    {8, "go-down", QStyle::SP_ArrowDown},
    {9, "view-refresh", QStyle::SP_BrowserReload},
    {10, "go-up", QStyle::SP_ArrowUp},
    {11, "edit-copy", QStyle::SP_FileDialogContentsView},
    {12, "document-properties", QStyle::SP_FileDialogDetailedView},
    {13, "document-open", QStyle::SP_DirOpenIcon},
    {14, "help-about", QStyle::SP_MessageBoxInformation},
    {15, "help-contents", QStyle::SP_DialogHelpButton},
    {16, "document-save", QStyle::SP_DialogSaveButton},
    {17, "edit-delete", QStyle::SP_TrashIcon},
    {18, "document-properties", QStyle::SP_FileDialogDetailedView},
    {19, "document-new", QStyle::SP_FileIcon},
    {20, "edit-clear", QStyle::SP_DialogDiscardButton},
};

} // namespace

QIcon MenueSymbol(int bildIndex, const QStyle *style)
{
    for (const Symbol &s : kSymbole) {
        if (s.bildIndex != bildIndex)
            continue;
        // With no style, the fallback is a null icon, so only the theme can supply a picture.
        const QIcon ersatz = style ? style->standardIcon(s.ersatz) : QIcon();
        return QIcon::fromTheme(QString::fromLatin1(s.themenName), ersatz);
    }
    return QIcon();
}
