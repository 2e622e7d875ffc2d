#!/bin/bash
# Makes sure a Firebird server listens on 127.0.0.1:3050 (for the tests that
# need real authentication and several attachments). Installs it when missing.
set -eu

listening() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

if ! [ -x /usr/sbin/fbguard ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "firebird3.0-server is not installed (run as root to install it)" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y firebird3.0-server >/dev/null
fi

if ! listening; then
  # Without systemd the guardian starts and watches the server.
  /usr/sbin/fbguard -daemon -forever
  for _ in $(seq 1 50); do
    listening && break
    sleep 0.2
  done
fi

if ! listening; then
  echo "the Firebird server does not answer on 127.0.0.1:3050" >&2
  exit 1
fi
echo "Firebird server ready on 127.0.0.1:3050"
