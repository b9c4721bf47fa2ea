"""Real headless Neovim, configured with the snippet docs/editors.md gives,
opens the broken example game: the diagnostics it received are check's
problems at check's lines, and an edit in the buffer changes them."""
import json
import os
import shutil
import subprocess
import sys
import unittest

HXHOST = os.environ['HXHOST']
SOURCE = os.environ['HX_SOURCE_DIR']
SCRATCH = os.environ['HX_SCRATCH']

# Waits inside Neovim, for what is expected, bounded generously.
PROBE = r'''
local out = os.getenv('PROBE_OUT')
local function dump(tag)
  local items = {}
  for _, d in ipairs(vim.diagnostic.get(0)) do
    table.insert(items, { line = d.lnum + 1, col = d.col, code = d.code, message = d.message })
  end
  vim.fn.writefile({ vim.fn.json_encode({ tag = tag, diagnostics = items }) }, out, 'a')
end
local function has(code)
  for _, d in ipairs(vim.diagnostic.get(0)) do if d.code == code then return true end end
  return false
end
vim.cmd('edit ' .. os.getenv('GAME') .. '/scripts/sounds.txt')
local opened = vim.wait(120000, function() return has('attn-missing') end, 20)
dump(opened and 'opened' or 'opened-timeout')
local line = vim.api.nvim_buf_get_lines(0, 8, 9, false)[1]
local col = line:find('ATTN_LOUD', 1, true) - 1
vim.api.nvim_buf_set_text(0, 8, col, 8, col + 9, { 'ATTN_NORM' })
local edited = vim.wait(120000, function() return not has('attn-missing') and has('clip-missing') end, 20)
dump(edited and 'edited' or 'edited-timeout')
vim.cmd('qa!')
'''


def snippet():
    text = open(os.path.join(SOURCE, 'docs', 'editors.md'), encoding='utf-8').read()
    begin, end = text.index('<!-- neovim-config-begin -->'), text.index('<!-- neovim-config-end -->')
    block = text[begin:end]
    return block[block.index('```lua') + len('```lua'):block.rindex('```')]


class Neovim(unittest.TestCase):
    def test_diagnostics_reach_neovim_and_follow_an_edit(self):
        nvim = shutil.which('nvim')
        self.assertIsNotNone(nvim, 'nvim is not installed: bash scripts/install-deps.sh installs neovim')
        work = os.path.join(SCRATCH, 'neovim')
        shutil.rmtree(work, ignore_errors=True)
        game = os.path.join(work, 'broken')
        shutil.copytree(os.path.join(SOURCE, 'docs', 'examples', 'broken'), game)
        config = os.path.join(work, 'init.lua')
        with open(config, 'w') as f:
            f.write('vim.g.hxhost = ' + json.dumps(HXHOST) + '\n' + snippet())
        probe = os.path.join(work, 'probe.lua')
        with open(probe, 'w') as f:
            f.write(PROBE)
        out = os.path.join(work, 'out.jsonl')
        env = dict(os.environ, GAME=game, PROBE_OUT=out, HOME=work, XDG_STATE_HOME=work + '/state',
                   XDG_CACHE_HOME=work + '/cache', XDG_CONFIG_HOME=work + '/config', XDG_DATA_HOME=work + '/data')
        r = subprocess.run([nvim, '--headless', '-u', config, '-i', 'NONE', '-c', 'luafile ' + probe],
                           env=env, capture_output=True, timeout=600)
        self.assertTrue(os.path.exists(out), 'Neovim wrote nothing: ' + r.stderr.decode(errors='replace'))
        steps = {s['tag']: s['diagnostics'] for s in map(json.loads, open(out).read().split('\n')[:-1])}
        self.assertEqual(sorted(steps), ['edited', 'opened'], steps)

        report = json.loads(subprocess.run([HXHOST, 'check', '--game', game, '--json'], capture_output=True).stdout)
        expected = sorted((p['kind'], p['line']) for p in report['problems'] if p['file'] == 'scripts/sounds.txt')
        self.assertEqual(sorted((d['code'], d['line']) for d in steps['opened']), expected)
        self.assertEqual(expected, [('attn-missing', 9), ('clip-missing', 8), ('clip-missing', 9), ('include', 10)])
        self.assertEqual(sorted((d['code'], d['line']) for d in steps['edited']),
                         [('clip-missing', 8), ('clip-missing', 9), ('include', 10)])


if __name__ == '__main__':
    unittest.main(verbosity=2)
