#!/usr/bin/env python3
# fake_label_printer.py <root> <record file>: a USB label printer for scripts/record.sh. It lays out
# <root>/sys (a usbmisc printer "lp0" of the label printer maker, idVendor 0a5f) and
# <root>/dev/usb/lp0 (a pseudo-terminal), the trees that $BRELON_USB_SYSFS and $BRELON_USB_DEV
# point the label library at. Every byte the library sends is appended to <record file>, except
# the paper query "^XA~HS^XZ", which is answered "paper in" and left out of the record (how many
# queries a run makes depends on its timer ticks, not on the labels). It writes <root>/ready when
# listening and runs until SIGTERM.
import os, pty, select, signal, sys, termios, tty

root, record = sys.argv[1], sys.argv[2]
device = os.path.join(root, 'sys/devices/pci0000:00/usb1/1-1')
iface = os.path.join(device, '1-1:1.0')
os.makedirs(os.path.join(iface, 'usbmisc/lp0'), exist_ok=True)
with open(os.path.join(device, 'idVendor'), 'w') as f: f.write('0a5f\n')
with open(os.path.join(device, 'idProduct'), 'w') as f: f.write('0001\n')
os.makedirs(os.path.join(root, 'sys/class/usbmisc'), exist_ok=True)
os.symlink(os.path.join(iface, 'usbmisc/lp0'), os.path.join(root, 'sys/class/usbmisc/lp0'))
os.symlink(iface, os.path.join(iface, 'usbmisc/lp0/device'))

master, slave = pty.openpty()
tty.setraw(slave)  # bytes pass unchanged, no echo
os.makedirs(os.path.join(root, 'dev/usb'), exist_ok=True)
os.symlink(os.ttyname(slave), os.path.join(root, 'dev/usb/lp0'))

QUERY = b'^XA~HS^XZ'
REPLY = b'\x02030,0,0,1245,000,0,0,0,000,0,0,0\x03\r\n\x02000,0,0,0,0,2,4,0,00000000,1,000\x03\r\n'
pending = b''
out = open(record, 'ab')
stop = False
def on_term(*_):
    global stop
    stop = True
signal.signal(signal.SIGTERM, on_term)
open(os.path.join(root, 'ready'), 'w').close()
while not stop:
    try:
        r, _, _ = select.select([master], [], [], 0.2)
    except InterruptedError:
        continue
    if not r:
        continue
    try:
        data = os.read(master, 65536)
    except OSError:
        continue
    pending += data
    while QUERY in pending:
        before, pending = pending.split(QUERY, 1)
        out.write(before)
        os.write(master, REPLY)
    # Keep a possible partial query at the end for the next read.
    keep = 0
    for n in range(len(QUERY) - 1, 0, -1):
        if pending.endswith(QUERY[:n]):
            keep = n
            break
    out.write(pending[:len(pending) - keep])
    pending = pending[len(pending) - keep:]
    out.flush()
out.write(pending)
out.close()
