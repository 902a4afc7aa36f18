/*
 * Builds a message request with the application icon and an optional check box, shows it, and
 * copies the box's state back into checked only when a caption was given.
 */
#include "MessageDlgWithCheck.h"

int MessageDlgWithCheck(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, bool& checked,
                        const QString& checkCaption, const QString& caption, QWidget* parent) {
    TMessageRequest request = MessageRequest(message, caption, type, buttons, parent);
    request.ApplicationIcon = true;
    request.CheckBoxCaption = checkCaption;
    request.Checked = checked;
    const int result = ShowMessageRequest(request);
    if (!checkCaption.isEmpty()) checked = request.Checked;
    return result;
}
