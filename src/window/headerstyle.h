#ifndef HEADERSTYLE_H
#define HEADERSTYLE_H

#include <QProxyStyle>

class QStyleOptionHeader;

// The table header in the application's style, but with the sort indicator clear of the
// heading in every style: at the right end of the section, centred across, with the heading
// in the room left of it (and cut short there when it does not fit). Windows' own style puts
// the indicator over the middle of the section, where at 150 % it covers the letters.
class HeaderStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // On base, which it then owns; without one, on the application's style.
    explicit HeaderStyle(QStyle *base = nullptr);

    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;

    // Where the indicator and the heading go in a section that shows the indicator.
    QRect arrowRect(const QStyleOptionHeader &header, const QWidget *widget) const;
    QRect labelRect(const QStyleOptionHeader &header, const QWidget *widget) const;
};

#endif // HEADERSTYLE_H
