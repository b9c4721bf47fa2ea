"""A language-server client for tests: starts `hxhost lsp`, speaks the
protocol to it and waits for what it expects, never for a fixed time."""
import json
import os
import queue
import subprocess
import threading

# Generous: a check runs as its own process, on a loaded 2-core machine.
WAIT_SECONDS = 120


def uri(path):
    return 'file://' + os.path.abspath(path)


class Client:
    def __init__(self, program, env=None):
        self.proc = subprocess.Popen([program, 'lsp'], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=env)
        self.inbox = queue.Queue()
        self.next_id = 1
        self.pending = []  # messages read while waiting for another
        self.stderr = b''
        threading.Thread(target=self._read, daemon=True).start()
        self.reader_done = threading.Event()
        threading.Thread(target=self._read_err, daemon=True).start()

    def _read_err(self):
        self.stderr = self.proc.stderr.read()
        self.reader_done.set()

    def _read(self):
        out = self.proc.stdout
        while True:
            headers = {}
            line = out.readline()
            if not line:
                self.inbox.put(None)
                return
            while line not in (b'\r\n', b''):
                name, _, value = line.decode().partition(':')
                headers[name.strip().lower()] = value.strip()
                line = out.readline()
            body = out.read(int(headers['content-length']))
            self.inbox.put(json.loads(body))

    def send_raw(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.send_raw(b'Content-Length: %d\r\n\r\n' % len(body) + body)

    def notify(self, method, params):
        self.send({'jsonrpc': '2.0', 'method': method, 'params': params})

    def request(self, method, params=None):
        """Sends a request and returns its whole reply."""
        rid = self.next_id
        self.next_id += 1
        message = {'jsonrpc': '2.0', 'id': rid, 'method': method}
        if params is not None:
            message['params'] = params
        self.send(message)
        return self.wait(lambda m: m.get('id') == rid and 'method' not in m)

    def wait(self, matches):
        """The first message (read now or earlier) that matches; fails after WAIT_SECONDS."""
        for i, m in enumerate(self.pending):
            if matches(m):
                return self.pending.pop(i)
        while True:
            try:
                m = self.inbox.get(timeout=WAIT_SECONDS)
            except queue.Empty:
                raise AssertionError('no expected message within %d s' % WAIT_SECONDS)
            if m is None:
                raise AssertionError('the server ended: ' + self.stderr.decode(errors='replace')[-2000:])
            if matches(m):
                return m
            self.pending.append(m)

    def diagnostics(self, path, version=None, unversioned=False):
        """The next diagnostics published for path: for that version of it when one is
        given; with no version (path not open) when unversioned."""
        u = uri(path)

        def matches(m):
            if m.get('method') != 'textDocument/publishDiagnostics' or m['params']['uri'] != u:
                return False
            if unversioned:
                return 'version' not in m['params']
            return version is None or m['params'].get('version') == version
        return self.wait(matches)['params']['diagnostics']

    def initialize(self, root=None, options=None, encodings=None):
        params = {'processId': os.getpid(), 'capabilities': {}}
        if root:
            params['rootUri'] = uri(root)
        if options is not None:
            params['initializationOptions'] = options
        if encodings:
            params['capabilities'] = {'general': {'positionEncodings': encodings}}
        reply = self.request('initialize', params)
        self.notify('initialized', {})
        return reply

    def open(self, path, text=None, version=1):
        if text is None:
            with open(path, encoding='utf-8', errors='surrogateescape', newline='') as f:
                text = f.read()
        self.notify('textDocument/didOpen',
                    {'textDocument': {'uri': uri(path), 'languageId': 'hxsound', 'version': version, 'text': text}})

    def change(self, path, version, changes):
        self.notify('textDocument/didChange',
                    {'textDocument': {'uri': uri(path), 'version': version}, 'contentChanges': changes})

    def at(self, method, path, line, character):
        return self.request(method, {'textDocument': {'uri': uri(path)},
                                     'position': {'line': line, 'character': character}})

    def close(self):
        """shutdown then exit, which must end the server with status 0."""
        reply = self.request('shutdown')
        assert 'result' in reply and reply['result'] is None, reply
        self.notify('exit', None)
        status = self.wait_exit()
        assert status == 0, 'hxhost lsp exited %d: %s' % (status, self.stderr.decode(errors='replace')[-3000:])
        return status

    def wait_exit(self):
        status = self.proc.wait(timeout=WAIT_SECONDS)
        self.proc.stdin.close()
        self.reader_done.wait(WAIT_SECONDS)  # stderr read to its end
        return status
