// Choosing Qt's platform and telling whether windows can be seen.
#include "display.h"

#include <QGuiApplication>
#include <QStringList>

namespace alvor::host {

void choosePlatform() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    QByteArray platforms;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) platforms += "wayland;";
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) platforms += "xcb;";
    qputenv("QT_QPA_PLATFORM", platforms + "offscreen");
}

QString missingDisplay() {
    // Platforms that draw into memory only.
    static const QStringList invisible{"offscreen", "minimal", "minimalegl"};
    const QString platform = QGuiApplication::platformName();
    if (!invisible.contains(platform, Qt::CaseInsensitive)) return {};
    return QString(
               "precisa de uma tela para mostrar a janela, e não há nenhuma (a plataforma \"%1\" não mostra "
               "janelas). Rode numa sessão gráfica (DISPLAY ou WAYLAND_DISPLAY definidos) ou sob xvfb-run.")
        .arg(platform);
}

}  // namespace alvor::host
