// Starts hxhost lsp for the sound scripts and scenes of an hx_shared game.
import * as vscode from 'vscode';
import { LanguageClient, LanguageClientOptions, ServerOptions } from 'vscode-languageclient/node';

let client: LanguageClient | undefined;

export async function activate(context: vscode.ExtensionContext): Promise<void> {
    const program = vscode.workspace.getConfiguration('hxSound').get<string>('hxhostPath') || 'hxhost';
    // Started directly, no shell: the setting names a program, never a command line.
    const server: ServerOptions = { command: program, args: ['lsp'] };
    const options: LanguageClientOptions = {
        documentSelector: [{ scheme: 'file', language: 'hx-sound' }],
    };
    client = new LanguageClient('hxSound', 'hxhost lsp', server, options);
    context.subscriptions.push({ dispose: () => void client?.stop() });
    try {
        await client.start();
    } catch (error) {
        void vscode.window.showErrorMessage(`hxhost lsp could not be started (${program}): ${String(error)}`);
    }
}

export async function deactivate(): Promise<void> {
    await client?.stop();
}
