#include "platform/ui/Icons.h"

#include <QPainter>
#include <QPixmap>

namespace ui::detail {

QIcon calendarIcon() {
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(0x40, 0x40, 0x40));
    g.setBrush(Qt::white);
    g.drawRect(1, 2, 11, 10);
    g.fillRect(2, 3, 10, 2, QColor(0x30, 0x60, 0xB0));
    g.setPen(QColor(0x60, 0x60, 0x60));
    for (int y = 6; y <= 10; y += 2)
        for (int x = 3; x <= 10; x += 2)
            g.drawPoint(x, y);
    return QIcon(p);
}

QIcon ellipsisIcon() {
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0x30, 0x30, 0x30));
    for (int x = 2; x <= 10; x += 4)
        g.drawRect(x, 9, 2, 2);
    return QIcon(p);
}

} // namespace ui::detail
