#!/usr/bin/env bash
# Instala todos los paquetes Debian 12 que necesita Orvalis PC para compilar,
# ejecutarse y pasar las pruebas. Se puede ejecutar tantas veces como se quiera.
set -euo pipefail

PAQUETES=(
  # compilación
  build-essential cmake ninja-build pkg-config ccache lld clang-14 libclang-rt-14-dev clang-format clang-tidy
  # interfaz y base de datos (Qt 6 con el controlador QIBASE)
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-ibase libgl-dev
  # Firebird 3: motor embebido, cliente, cabeceras y utilidades; el servidor, para las pruebas
  # con un servidor privado (scripts/servidor-firebird.sh), sin su servicio del sistema
  firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2 firebird3.0-server
  # compresión, firma de actualizaciones, impresión, teclado global, diario del sistema
  zlib1g-dev libsodium-dev libcups2-dev cups cups-client cups-bsd
  libxcb1-dev libxcb-keysyms1-dev libx11-dev libsystemd-dev
  # atajo de teclado de GNOME para la alerta (gsettings y el esquema de los atajos)
  libglib2.0-bin gnome-settings-daemon-common
  # pruebas
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool x11-utils trayer
  fonts-dejavu-core imagemagick desktop-file-utils tzdata
  # paquete Debian: comprobación del paquete
  dpkg-dev lintian
)

faltan=()
for p in "${PAQUETES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltan+=("$p")
done

if [ ${#faltan[@]} -eq 0 ]; then
  echo "Dependencias: todo instalado."
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Dependencias: instalando ${faltan[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq

# El paquete del servidor Firebird arranca y habilita su servicio del sistema (en el puerto
# 3050 de todas las direcciones). Las pruebas usan su propio servidor privado: mientras se
# instala, ningún servicio arranca (policy-rc.d), y después el servicio queda deshabilitado.
politica=/usr/sbin/policy-rc.d
politica_propia=0
if [ ! -e "$politica" ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$politica" >/dev/null
  $SUDO chmod 755 "$politica"
  politica_propia=1
fi
quitar_politica() {
  if [ "$politica_propia" = 1 ]; then $SUDO rm -f "$politica"; fi
}
trap quitar_politica EXIT
$SUDO apt-get install -y -qq --no-install-recommends "${faltan[@]}"
if command -v systemctl >/dev/null 2>&1 && [ -d /run/systemd/system ]; then
  $SUDO systemctl disable --now firebird3.0.service >/dev/null 2>&1 || true
fi
