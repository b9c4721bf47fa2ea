"""hxhost lsp spoken to as an editor would: diagnostics on open, edit and
save against what hxhost check reports, the editor features, and bad
messages. Run by ctest with HXHOST, HX_SOURCE_DIR and HX_SCRATCH set."""
import json
import os
import shutil
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lsp_client import Client, uri  # noqa: E402

HXHOST = os.environ['HXHOST']
SOURCE = os.environ['HX_SOURCE_DIR']
SCRATCH = os.environ['HX_SCRATCH']
EXAMPLES = os.path.join(SOURCE, 'docs', 'examples')


def scratch(name):
    path = os.path.join(SCRATCH, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write(text)


def read(path):
    with open(path, encoding='utf-8', newline='') as f:
        return f.read()


def tone(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(['sox', '-n', '-r', '22050', '-b', '16', '-c', '1', path, 'synth', '0.1', 'sine', '440'], check=True)


def check(game, scripts=()):
    args = [HXHOST, 'check', '--game', game, '--json']
    for s in scripts:
        args += ['--script', s]
    r = subprocess.run(args, capture_output=True)
    assert r.returncode in (0, 1), r.stderr
    return json.loads(r.stdout)


def labelled(text, diagnostics):
    """(kind, line from 1, the text the range covers) of each diagnostic."""
    lines = text.split('\n')
    out = []
    for d in diagnostics:
        s, e = d['range']['start'], d['range']['end']
        assert s['line'] == e['line'], d
        out.append((d['code'], s['line'] + 1, lines[s['line']][s['character']:e['character']]))
    return sorted(out)


def of_check(report, file):
    # A problem check knows no line for is put on the file's first.
    return sorted((p['kind'], max(1, p['line'])) for p in report['problems'] if p['file'] == file)


# A game with problems of many kinds: key, value and name spans.
BAD_MAIN = '''"sounds"
{
    "attenuations" { "ATTN_NORM" "0.5" }
    "SoundDefs"
    {
        "dup"    { "clip" "t.wav" }
        "dup"    { "clip" "t.wav" }
        "ring.a" { "clip" "t.wav"  "blend" "ring.b" }
        "ring.b" { "clip" "t.wav"  "blend" "ring.a" }
        "loud"   { "clip" "t.wav"  "channel" "CHAN_LOUD" }
        "named"  { "clip" "t.wav"  "attn" "ATTN_LOUD" }
        "typo"
        {
            "cilp" "t.wav"
        }
        "gone"   { "clips" { "1" "t.wav"  "2" "missing.wav" } }
        #include "more.txt"
    }
}
'''
BAD_MORE = '''// definitions, as the include puts them in "SoundDefs"
"lonely" { "clip" "t.wav"  "blend" "nobody" }
'''


class Diagnostics(unittest.TestCase):
    def test_each_problem_of_check_at_its_place(self):
        bad = scratch('lsp_bad')
        write(bad + '/scripts/sounds.txt', BAD_MAIN)
        write(bad + '/scripts/more.txt', BAD_MORE)
        tone(bad + '/sound/t.wav')
        broken = os.path.join(EXAMPLES, 'broken')
        cases = [
            # game, opened files, the file whose diagnostics are read, what check is given, expected (kind, line, label)
            (broken, ['scripts/sounds.txt'], 'scripts/sounds.txt', [],
             [('attn-missing', 9, '"ATTN_LOUD"'), ('clip-missing', 8, '"alarm.wav"'),
              ('clip-missing', 9, '"beep.wav"'), ('include', 10, '"missing.txt"')]),
            # An open script nothing includes is checked as the game adds it.
            (broken, ['scripts/sounds.txt', 'scripts/typo.txt'], 'scripts/typo.txt', ['scripts/typo.txt'], None),
            (bad, ['scripts/sounds.txt'], 'scripts/sounds.txt', [],
             [('attn-missing', 11, '"ATTN_LOUD"'), ('blend-cycle', 8, '"ring.a"'),
              ('clip-missing', 16, '"missing.wav"'), ('index-mismatch', 6, '"dup"'),
              ('unknown-channel', 10, '"CHAN_LOUD"'), ('unknown-key', 14, '"cilp"')]),
            # The scene's added script is added; a file a definition takes as its "#base" is not.
            (os.path.join(EXAMPLES, 'game'), ['scripts/sounds.txt', 'scripts/defaults.txt'], 'scripts/defaults.txt',
             ['scripts/weapons.txt'], []),
            (os.path.join(EXAMPLES, 'game'), ['scripts/sounds.txt'], 'scripts/sounds.txt', ['scripts/weapons.txt'],
             [('clip-missing', 17, '"doors/open.wav"')]),
            (os.path.join(EXAMPLES, 'game'), ['scripts/sounds.txt'], 'scripts/weapons.txt', ['scripts/weapons.txt'], None),
            # The included file gets its own diagnostics.
            (bad, ['scripts/sounds.txt'], 'scripts/more.txt', [], [('blend-missing', 2, '"nobody"')]),
        ]
        for game, opened, target, scripts, expected in cases:
            with self.subTest(game=game, target=target):
                c = Client(HXHOST)
                c.initialize(game)
                for f in opened:
                    c.open(os.path.join(game, f))
                got = c.diagnostics(os.path.join(game, target))
                text = read(os.path.join(game, target))
                # Editor and command line agree.
                self.assertEqual(sorted((d['code'], d['range']['start']['line'] + 1) for d in got),
                                 of_check(check(game, scripts), target))
                self.assertEqual(bool(got), expected != [], got)
                if expected is not None:
                    self.assertTrue(set(expected) <= set(labelled(text, got)), labelled(text, got))
                for d in got:
                    self.assertIn(d['severity'], (1, 2))
                    self.assertEqual(d['source'], 'hxhost check')
                self.assertEqual(c.close(), 0)

    def test_the_bad_games_of_the_check_tests(self):
        # Their scripts as the check tests write them, so both suites check the same games.
        source = read(os.path.join(SOURCE, 'tests', 'tools', 'CheckTest.cpp'))

        def script(name):
            start = source.find('const char* const %s = R"(' % name)
            self.assertNotEqual(start, -1, 'CheckTest.cpp no longer holds ' + name)
            start = source.index('R"(', start) + 3
            return source[start:source.index(')"', start)]
        cases = [
            # name, scripts, clips, added scripts (opened too)
            ('broken', {'scripts/sounds.txt': script('kBrokenScript'), 'scripts/extra.txt': script('kBrokenAdded')},
             ['t.wav'], ['scripts/extra.txt']),
            ('mistakes', {'scripts/sounds.txt': script('kMistakes')}, ['t.wav', 'sub/t.wav'], []),
        ]
        for name, scripts, clips, added in cases:
            with self.subTest(game=name):
                game = scratch('lsp_check_' + name)
                for path, text in scripts.items():
                    write(os.path.join(game, path), text)
                for clip in clips:
                    tone(os.path.join(game, 'sound', clip))
                write(game + '/sound/junk.wav', 'not a sound')
                c = Client(HXHOST)
                c.initialize(game)
                for path in ['scripts/sounds.txt'] + added:
                    c.open(os.path.join(game, path))
                report = check(game, added)
                for path in ['scripts/sounds.txt'] + added:
                    got = c.diagnostics(os.path.join(game, path), 1)
                    self.assertEqual(sorted((d['code'], d['range']['start']['line'] + 1) for d in got),
                                     of_check(report, path))
                    # Each range covers a name the message gives: the key, value or sound it is
                    # about (a problem of no known line covers the first line).
                    whole = {p['kind'] for p in report['problems'] if p['file'] == path and p['line'] == 0}
                    for kind, line, label in labelled(scripts[path], got):
                        if kind in whole:
                            continue
                        message = next(d['message'] for d in got
                                       if d['code'] == kind and d['range']['start']['line'] + 1 == line)
                        self.assertTrue(label and label.strip('"') in message, (kind, line, label, message))
                c.close()

    def test_related_places(self):
        bad = scratch('lsp_related')
        write(bad + '/scripts/sounds.txt', BAD_MAIN)
        write(bad + '/scripts/more.txt', BAD_MORE)
        tone(bad + '/sound/t.wav')
        c = Client(HXHOST)
        c.initialize(bad)
        main = bad + '/scripts/sounds.txt'
        c.open(main)
        got = c.diagnostics(main)
        related = {(d['code'], r['location']['range']['start']['line'] + 1)
                   for d in got for r in d.get('relatedInformation', [])}
        for expected in [('index-mismatch', 7), ('blend-cycle', 9)]:  # the other "dup"; ring.a's companion
            self.assertIn(expected, related)
        c.close()

    def test_an_include_that_did_not_parse_and_its_errors_point_at_each_other(self):
        game = scratch('lsp_include_parse')
        write(game + '/scripts/sounds.txt',
              '"sounds"\n{\n  "attenuations" { }\n  "SoundDefs"\n  {\n    #include "bad.txt"\n  }\n}\n')
        write(game + '/scripts/bad.txt', '"a" { "vol" }\n')
        c = Client(HXHOST)
        c.initialize(game)
        c.open(game + '/scripts/sounds.txt')
        got = {}
        for f in ('sounds.txt', 'bad.txt'):
            for d in c.diagnostics(game + '/scripts/' + f):
                got[(f, d['code'], d['range']['start']['line'] + 1)] = sorted(
                    (r['location']['uri'].rsplit('/', 1)[1], r['location']['range']['start']['line'] + 1)
                    for r in d.get('relatedInformation', []))
        self.assertEqual(got, {('sounds.txt', 'include', 6): [('bad.txt', 1)],
                               ('bad.txt', 'parse-error', 1): [('sounds.txt', 6)]})
        c.close()

    def test_the_unsaved_text_is_checked(self):
        game = scratch('lsp_edit')
        shutil.copytree(os.path.join(EXAMPLES, 'broken', 'scripts'), game + '/scripts')
        main = game + '/scripts/sounds.txt'
        text = read(main)
        c = Client(HXHOST)
        c.initialize(game, options={'debounceMs': 0})
        c.open(main)
        self.assertIn(('attn-missing', 9), [(d['code'], d['range']['start']['line'] + 1) for d in c.diagnostics(main, 1)])
        # Incremental: ATTN_LOUD (line 9) becomes ATTN_NORM.
        line = text.split('\n')[8]
        col = line.index('ATTN_LOUD')
        c.change(main, 2, [{'range': {'start': {'line': 8, 'character': col}, 'end': {'line': 8, 'character': col + 9}},
                            'text': 'ATTN_NORM'}])
        kinds = [d['code'] for d in c.diagnostics(main, 2)]
        self.assertNotIn('attn-missing', kinds)
        self.assertIn('clip-missing', kinds)
        self.assertEqual(read(main), text)  # the disk is untouched
        # A whole-text change brings it back; several quick edits end in one state.
        c.change(main, 3, [{'text': text.replace('"beep"', '"bee"')}])
        c.change(main, 4, [{'text': text}])
        self.assertIn('attn-missing', [d['code'] for d in c.diagnostics(main, 4)])
        # Saved with a text: that text is checked at once.
        c.notify('textDocument/didSave', {'textDocument': {'uri': uri(main)}, 'text': text.replace('ATTN_LOUD', 'ATTN_NORM')})
        self.assertNotIn('attn-missing', [d['code'] for d in c.diagnostics(main, 4)])
        # Closed: cleared, then what the file on disk holds, as for any script the game reads.
        c.notify('textDocument/didClose', {'textDocument': {'uri': uri(main)}})
        self.assertEqual(c.diagnostics(main, unversioned=True), [])
        self.assertEqual(sorted((d['code'], d['range']['start']['line'] + 1) for d in c.diagnostics(main, unversioned=True)),
                         of_check(check(game), 'scripts/sounds.txt'))
        c.close()

    def test_an_open_include_is_read_from_the_editor(self):
        game = scratch('lsp_include')
        write(game + '/scripts/sounds.txt',
              '"sounds"\n{\n    "attenuations" { }\n    "SoundDefs"\n    {\n        #include "inc.txt"\n    }\n}\n')
        write(game + '/scripts/inc.txt', '"a" { "clip" "t.wav" }\n')
        tone(game + '/sound/t.wav')
        inc = game + '/scripts/inc.txt'
        c = Client(HXHOST)
        c.initialize(game)
        edited = '"a" { "clip" "t.wav" }\n"b" { "clip" "t.wav"  "vol" "2" }\n'
        c.open(inc, edited)
        self.assertEqual(labelled(edited, c.diagnostics(inc, 1)), [('value-clamped', 2, '"2"')])
        c.close()

    def test_scene_problems(self):
        game = scratch('lsp_scene')
        shutil.copytree(os.path.join(EXAMPLES, 'game', 'scripts'), game + '/scripts')
        scene = game + '/scene.txt'
        text = read(os.path.join(EXAMPLES, 'game', 'scene.txt')).replace('"wait"   "1"', '"jump"   "1"')
        write(scene, text)
        line = text.split('\n').index(next(l for l in text.split('\n') if '"jump"' in l)) + 1
        c = Client(HXHOST)
        c.initialize(game)
        c.open(scene)
        got = c.diagnostics(scene, 1)
        self.assertEqual([(d['code'], d['range']['start']['line'] + 1) for d in got], [('scene', line)])
        self.assertIn('unknown step', got[0]['message'])
        c.close()

    def test_a_file_outside_any_game_is_said_so(self):
        lone = scratch('lsp_lone') + '/notes.txt'
        write(lone, '"x" { }\n')
        c = Client(HXHOST)
        c.initialize()
        c.open(lone)
        self.assertEqual([d['code'] for d in c.diagnostics(lone)], ['no-game'])
        c.close()


class Features(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.game = scratch('lsp_features')
        shutil.copytree(os.path.join(EXAMPLES, 'game', 'scripts'), cls.game + '/scripts')
        shutil.copy(os.path.join(EXAMPLES, 'game', 'scene.txt'), cls.game + '/scene.txt')
        tone(cls.game + '/sound/doors/open.wav')
        tone(cls.game + '/sound/doors/Close.wav')
        cls.main = cls.game + '/scripts/sounds.txt'
        cls.scene = cls.game + '/scene.txt'
        cls.c = Client(HXHOST)
        cls.c.initialize(cls.game)
        cls.c.open(cls.main)
        cls.c.diagnostics(cls.main, 1)  # the first check's report is what the features read
        cls.c.open(cls.scene)
        cls.c.diagnostics(cls.scene, 1)

    @classmethod
    def tearDownClass(cls):
        assert cls.c.close() == 0

    def where(self, path, needle, offset=1, nth=0):
        """(line, character) just inside the nth occurrence of needle."""
        lines = read(path).split('\n')
        hits = [(i, l.index(needle)) for i, l in enumerate(lines) if needle in l]
        line, col = hits[nth]
        return line, col + offset

    def test_completion(self):
        cases = [
            # file, where (text on the line), expected labels among the items
            (self.main, '"attn"      "ATTN_STATIC"', 1, {'attn', 'clip', 'maxDistance', 'vol_var'}),
            (self.main, '"CHAN_ITEM"', 1, {'CHAN_ITEM', 'CHAN_WEAPON', 'CHAN_AUTO'}),
            (self.main, '"attn"      "ATTN_STATIC"', 14, {'ATTN_NONE', 'ATTN_NORM', 'ATTN_IDLE', 'ATTN_STATIC'}),
            (self.main, '"doors/open.wav"', 1, {'doors/'}),
            (self.main, '"doors/open.wav"', 7, {'doors/open.wav', 'doors/Close.wav'}),
            (self.scene, '"car.engine"', 1, {'car.engine', 'door.open', 'rifle.fire'}),
            (self.scene, '"entity" { "at"', 1, {'play', 'stop', 'move', 'wait'}),
            (self.scene, '"move"   { "entity"', 12, {'at', 'entity', 'listener', 'to', 'over'}),
        ]
        for path, needle, offset, expected in cases:
            with self.subTest(needle=needle, offset=offset):
                line, col = self.where(path, needle, offset=offset)
                items = self.c.at('textDocument/completion', path, line, col)['result']['items']
                self.assertTrue(expected <= {i['label'] for i in items}, [i['label'] for i in items])

    def test_hover(self):
        cases = [
            (self.main, '"vol_var"', 1, ['**vol_var**', 'default: vol']),
            (self.main, '"attn"      "ATTN_STATIC"', 14, ['ATTN_STATIC', '1.25', 'gain at 100 units', 'at 1,000']),
            (self.main, '"doors/open.wav"', 1, ['sound/doors/open.wav', 'loads', 'WAV, 1 channel, 22050 Hz, 0.1 s']),
            (self.main, '"ambient/bell_far.wav"', 1, ['does not load']),
            (self.scene, '"bell.tower"', 1, ['bell.tower', 'scripts/sounds.txt line 50']),
            (self.main, '"CHAN_ITEM"', 1, ['CHAN_ITEM', 'channel 3']),
            (self.main, '"pistol.shell"', 1, ['started with this sound', 'scripts/sounds.txt line 70']),
        ]
        for path, needle, offset, expected in cases:
            with self.subTest(needle=needle):
                line, col = self.where(path, needle, offset)
                value = self.c.at('textDocument/hover', path, line, col)['result']['contents']['value']
                for part in expected:
                    self.assertIn(part, value)

    def test_definition(self):
        cases = [
            (self.main, '#include', 10, 'scripts/ambient.txt', 0),
            (self.scene, '"bell.tower"', 1, 'scripts/sounds.txt', 49),
            (self.main, '"attn"      "ATTN_STATIC"', 14, 'scripts/sounds.txt', 9),
            (self.main, '"doors/open.wav"', 1, 'sound/doors/open.wav', 0),
            (self.main, '"pistol.shell"', 1, 'scripts/sounds.txt', 69),  # a blend companion
            (self.main, '"defaults.txt"', 1, 'scripts/defaults.txt', 0),  # "#base" as a quoted key
        ]
        for path, needle, offset, target, line in cases:
            with self.subTest(needle=needle):
                at_line, col = self.where(path, needle, offset=offset)
                result = self.c.at('textDocument/definition', path, at_line, col)['result']
                self.assertEqual((result['uri'], result['range']['start']['line']), (uri(self.game + '/' + target), line))

    def test_outline_symbols_and_folds(self):
        doc = {'textDocument': {'uri': uri(self.main)}}
        symbols = self.c.request('textDocument/documentSymbol', doc)['result']
        self.assertEqual([s['name'] for s in symbols], ['sounds'])
        blocks = {s['name']: s for s in symbols[0]['children']}
        self.assertIn('door.open', {s['name'] for s in blocks['SoundDefs']['children']})
        self.assertEqual(blocks['attenuations']['range']['start']['line'], 4)
        folds = {(f['startLine'], f['endLine']) for f in self.c.request('textDocument/foldingRange', doc)['result']}
        self.assertTrue({(5, 10), (15, 17), (34, 38)} <= folds, folds)
        found = self.c.request('workspace/symbol', {'query': 'FIRE'})['result']
        self.assertTrue({'pistol.fire', 'rifle.fire'} <= {s['name'] for s in found}, found)


class Protocol(unittest.TestCase):
    def test_bad_messages_get_error_replies_and_the_server_goes_on(self):
        c = Client(HXHOST)
        before = c.request('textDocument/hover', {})
        self.assertEqual(before['error']['code'], -32002)  # not initialized
        c.initialize()
        cases = [
            (b'Content-Length: 5\r\n\r\n{bad}', -32700),
            (b'Content-Length: x1\r\n\r\n', -32700),
            (b'no header here\r\n\r\n', -32700),
            (b'Content-Length: 2\r\n\r\n[]', -32600),
            (b'Content-Length: 27\r\n\r\n{"jsonrpc":"2.0","id":true}', -32600),
        ]
        for raw, code in cases:
            with self.subTest(raw=raw):
                c.send_raw(raw)
                reply = c.wait(lambda m: 'error' in m and m.get('id') is None)
                self.assertEqual(reply['error']['code'], code)
        self.assertEqual(c.request('no/such/method', {})['error']['code'], -32601)
        self.assertEqual(c.request('textDocument/hover', {'textDocument': {'uri': 'file:///nowhere'}})['error']['code'],
                         -32602)
        self.assertEqual(c.request('initialize', {})['error']['code'], -32600)
        self.assertIsNone(c.request('shutdown')['result'])
        self.assertEqual(c.request('workspace/symbol', {'query': ''})['error']['code'], -32600)  # shut down
        c.notify('exit', None)
        self.assertEqual(c.wait_exit(), 0)

    def test_a_stop_signal_clears_the_scratch_folder(self):
        temporary = scratch('lsp_tmpdir')
        c = Client(HXHOST, env=dict(os.environ, TMPDIR=temporary))
        c.initialize(os.path.join(EXAMPLES, 'broken'))
        main = os.path.join(EXAMPLES, 'broken', 'scripts', 'sounds.txt')
        c.open(main)
        c.diagnostics(main)
        self.assertEqual(len(os.listdir(temporary)), 1)  # the server's scratch folder, in use
        c.proc.send_signal(signal.SIGTERM)
        self.assertEqual(c.wait_exit(), 128 + signal.SIGTERM)
        self.assertEqual(os.listdir(temporary), [])

    def test_a_client_that_stops_reading_ends_the_server(self):
        read, write_end = os.pipe()
        os.close(read)  # nobody reads what the server writes
        proc = subprocess.Popen([HXHOST, 'lsp'], stdin=subprocess.PIPE, stdout=write_end, stderr=subprocess.PIPE)
        os.close(write_end)
        body = json.dumps({'jsonrpc': '2.0', 'id': 1, 'method': 'initialize', 'params': {'capabilities': {}}}).encode()
        frame = b'Content-Length: %d\r\n\r\n' % len(body) + body
        proc.stdin.write(frame * 2)
        proc.stdin.flush()
        # The messages come before the end of input: the failed write ends it first.
        _, err = proc.communicate(timeout=120)
        self.assertEqual(proc.returncode, 1)
        self.assertIn(b'no longer reads messages', err)

    def test_exit_without_shutdown_is_status_1(self):
        c = Client(HXHOST)
        c.initialize()
        c.notify('exit', None)
        self.assertEqual(c.wait_exit(), 1)

    def test_utf8_positions_when_offered(self):
        game = scratch('lsp_utf8')
        text = '"sounds"\n{\n    "attenuations" { }\n    "SoundDefs"\n    {\n        "é" { "clip" "t.wav"  "vol" "2" }\n    }\n}\n'
        write(game + '/scripts/sounds.txt', text)
        tone(game + '/sound/t.wav')
        line = next(l for l in text.split('\n') if 'é' in l)
        before = line[:line.index('"2"')]
        for encodings, start in [(['utf-8', 'utf-16'], len(before.encode())), (None, len(before))]:
            with self.subTest(encodings=encodings):
                c = Client(HXHOST)
                reply = c.initialize(game, encodings=encodings)
                wanted = 'utf-8' if encodings else 'utf-16'
                self.assertEqual(reply['result']['capabilities']['positionEncoding'], wanted)
                c.open(game + '/scripts/sounds.txt')
                d = [d for d in c.diagnostics(game + '/scripts/sounds.txt') if d['code'] == 'value-clamped'][0]
                # After "é": two bytes, one UTF-16 unit.
                self.assertEqual((d['range']['start']['character'], d['range']['end']['character']),
                                 (start, start + 3))
                c.close()


if __name__ == '__main__':
    unittest.main(verbosity=2)
