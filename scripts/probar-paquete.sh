#!/usr/bin/env bash
# El paquete Debian de punta a punta: lo construye con cpack desde la compilación del programa
# (build/programa, la de ejecutar.sh), lo revisa con lintian (ningún error; los avisos que
# quedan, con su motivo, en paquete/lintian-avisos.txt), lo instala con apt-get, comprueba que
# el programa instalado llega a la pantalla de registro en un servidor X virtual arrancado por
# un usuario corriente (creado para la prueba y borrado al final), quita el paquete y comprueba
# que no queda nada suyo fuera de los datos de ese usuario. Necesita root o sudo. Con --compilar,
# solo compila lo que lleva el paquete.
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$raiz"

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

compilacion=build/programa
cmake -S . -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_TESTS=OFF >/dev/null
# Solo lo que lleva el paquete (cpack con Ninja no compila nada: instala lo que ya está hecho).
cmake --build "$compilacion" -j"$(nproc)" --target orvalis orvalis-instalar orvalis_paquete_documentos
if [ "${1:-}" = --compilar ]; then exit 0; fi
rm -f "$compilacion"/orvalis_*.deb
(cd "$compilacion" && cpack -G DEB >/dev/null)
paquete=$(ls "$raiz/$compilacion"/orvalis_*_amd64.deb)
echo "== Paquete: $paquete"
dpkg-deb --info "$paquete" | sed -n '/Depends/p'

echo "== lintian"
lintian --fail-on error --info "$paquete"

usuario=orvalis-paquete
ejecucion=""
limpiar() {
  if id "$usuario" >/dev/null 2>&1; then $SUDO userdel -r "$usuario" 2>/dev/null || true; fi
  if [ -n "$ejecucion" ]; then $SUDO rm -rf "$ejecucion"; fi
  if dpkg-query -W -f='${Status}' orvalis 2>/dev/null | grep -q "install ok installed"; then
    $SUDO apt-get remove --purge -y -qq orvalis >/dev/null
  fi
}
trap limpiar EXIT
limpiar

echo "== apt-get install"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "$paquete" >/dev/null
[ "$(/usr/bin/orvalis --version)" = "orvalis $(dpkg-query -W -f='${Version}' orvalis)" ]
# El servicio de usuario del paquete arranca el lanzador y systemd lo da por bueno.
grep -qx 'ExecStart=/usr/bin/orvalis' /usr/lib/systemd/user/orvalis.service
servicio_ejecucion=$(mktemp -d)
XDG_RUNTIME_DIR="$servicio_ejecucion" systemd-analyze verify --user /usr/lib/systemd/user/orvalis.service
rm -rf "$servicio_ejecucion"

echo "== El programa del paquete, con un usuario corriente, hasta la pantalla de registro"
$SUDO useradd -m -s /bin/bash "$usuario"
ejecucion=$(mktemp -d /tmp/orvalis-paquete-XXXXXX)
$SUDO chown "$usuario" "$ejecucion"
$SUDO chmod 700 "$ejecucion"
# --estado, --alerta y --salir hablan con la copia en marcha (no hay ninguna: código 2) sin
# instalar nada.
for orden in --estado --alerta --salir; do
  codigo=0
  $SUDO runuser -u "$usuario" -- env -i HOME="/home/$usuario" PATH=/usr/bin:/bin \
    XDG_RUNTIME_DIR="$ejecucion" orvalis "$orden" >/dev/null 2>&1 || codigo=$?
  [ "$codigo" -eq 2 ] || { echo "orvalis $orden sin copia en marcha salió con $codigo" >&2; exit 1; }
done
if $SUDO test -e "/home/$usuario/.local/share/orvalis"; then
  echo "orvalis --estado/--alerta/--salir han creado la instalación del usuario" >&2
  exit 1
fi
# La ventana de registro mide 620 × 430; cualquier otra ventana (un mensaje de error) no vale.
$SUDO runuser -u "$usuario" -- env -i HOME="/home/$usuario" USER="$usuario" PATH=/usr/bin:/bin \
  XDG_RUNTIME_DIR="$ejecucion" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
    orvalis >"$XDG_RUNTIME_DIR/salida.txt" 2>&1 &
    programa=$!
    for _ in $(seq 1 240); do
      if xdotool search --onlyvisible --name "^ORVALIS_PC$" getwindowgeometry %@ 2>/dev/null |
          grep -q "620x430"; then
        echo "Pantalla de registro a la vista"
        kill "$programa"; wait "$programa" || true
        exit 0
      fi
      kill -0 "$programa" 2>/dev/null || break
      sleep 0.5
    done
    echo "El programa no llegó a la pantalla de registro:" >&2
    cat "$XDG_RUNTIME_DIR/salida.txt" >&2
    kill "$programa" 2>/dev/null || true
    exit 1'
# Lo que hizo la primera vez: la instalación del usuario, en sus datos.
$SUDO test -x "/home/$usuario/.local/share/orvalis/orvalis"
$SUDO test -f "/home/$usuario/.local/share/orvalis/ORVALIS.FDB"

echo "== apt-get remove --purge: no queda nada del paquete"
ficheros=$(dpkg-query -L orvalis | sort -r)
DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove --purge -y -qq orvalis >/dev/null
quedan=()
for fichero in $ficheros; do
  # Las carpetas compartidas del sistema (/usr, /usr/share...) siguen, como es natural.
  if [ -e "$fichero" ] && ! [ -d "$fichero" ]; then quedan+=("$fichero"); fi
done
if [ -e /usr/lib/orvalis ]; then quedan+=(/usr/lib/orvalis); fi
while IFS= read -r fichero; do quedan+=("$fichero"); done < <(
  find /usr /etc /var /opt -xdev -iname '*orvalis*' 2>/dev/null || true)
if [ ${#quedan[@]} -gt 0 ]; then
  echo "Quedan ficheros del paquete: ${quedan[*]}" >&2
  exit 1
fi
echo "Paquete correcto"
