#!/usr/bin/env bash
# Where a running process's resident memory lies: each mapped file (libraries, fonts) and
# the anonymous rest, largest first, then the sums for the groups of libraries that only
# some features need, and for what any Qt window has in some amount.
#   bench/rss_libraries.sh PID [how-many]
set -euo pipefail
pid="$1"
top="${2:-25}"
awk '/^[0-9a-f]+-[0-9a-f]+ / { name = ($6 == "" ? "[anonymous]" : $6) } /^Rss:/ { rss[name] += $2 }
     END { for (n in rss) printf "%8d kB  %s\n", rss[n], n }' "/proc/$pid/smaps" | sort -rn >"/tmp/rss.$$"
trap 'rm -f "/tmp/rss.$$"' EXIT
head -n "$top" "/tmp/rss.$$"
group() {
  awk -v pattern="$2" -v label="$1" '$3 ~ pattern { sum += $1 } END { printf "%8d kB  %s\n", sum, label }' "/tmp/rss.$$"
}
echo "groups:"
group "Qt Charts and its Qt OpenGL modules (the Trends window)" 'libQt6(Charts|OpenGL|OpenGLWidgets)\.so'
group "GL dispatch libraries (linked by Qt Gui itself)" 'lib(GLdispatch|GLX|OpenGL|EGL)\.so'
group "MQTT client and TLS (publishing's plugin)" 'lib(mosquitto|ssl|crypto)\.so'
group "Qt Network and Kerberos (nothing of ours loads them)" 'lib(Qt6Network|gssapi_krb5|krb5|k5crypto|krb5support|com_err|proxy)\.so'
group "keychain (the MQTT password)" 'libqt6keychain\.so'
# What any Qt Widgets window has too, in amounts that depend on what it shows.
group "fonts (a file per family and weight drawn or measured)" '\.(ttf|otf|ttc|pfb|pcf)(\.gz)?$'
group "Qt plugins (platform, input context, image formats, theme)" '/qt6/plugins/'
group "image format plugins and libjpeg (loaded together on the first image read by file)" '(/imageformats/|libjpeg\.so)'
group "window backing store (shared with the X server; grows with the window)" '^/memfd:xorg|^/SYSV'
group "heap and anonymous memory" '^\[(heap|anonymous)\]$'
echo "$(awk '/VmRSS/ {print $2}' "/proc/$pid/status") kB  in all"
